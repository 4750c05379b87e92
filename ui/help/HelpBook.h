#pragma once
// A help book: the program's help as a folder of HTML topics, which the help engine shows in
// the program's own viewer. The folder carries the help file's name, ".chm" included
// ("Vesmar_J.chm/" next to the program): it is what a compiled help file unpacks to, plus
// two small text files (UTF-8, or Shift_JIS when they are not valid UTF-8):
//
//   ContextMap.txt   "number=topic" lines map help-context numbers to topic files (paths
//                    relative to the folder, "/" between folders); "Default=topic" names the
//                    first page (else "index.htm" or "index.html"). Blank lines and lines
//                    starting with ";" or "#" are skipped.
//   cshelp.txt       the pop-up texts: ".topic <number>" starts a text, the lines after it
//                    up to the next ".topic" are the text.
//
// Topic paths are kept inside the folder: a map entry or a link that leads outside it (by
// "..", an absolute path or a symbolic link) is treated as a missing topic.

#include <QMap>
#include <QString>

class QByteArray;

class THelpBook {
 public:
  // Opens the book at Path; false with a Japanese error text when it cannot be used.
  bool Open(const QString& path, QString& error);
  const QString& Root() const { return FRoot; }
  // The topic file of a context number as the map names it; empty when the number is not mapped.
  QString ContextTopic(int context) const { return FContexts.value(context); }
  const QString& DefaultTopicName() const { return FDefaultTopic; }
  // The absolute file of a topic named relative to the book; empty when it is missing or
  // lies outside the book.
  QString TopicFile(const QString& relative) const;
  // True when the absolute file lies inside the book.
  bool Contains(const QString& absolute) const;

  // Reads pop-up texts ("::/cshelp.txt"); false when the file is missing.
  static bool ReadPopupTexts(const QString& file, QMap<int, QString>& texts);

 private:
  QString FRoot;  // canonical folder
  QString FDefaultTopic;
  QMap<int, QString> FContexts;
};

// Text of the book's own files: UTF-8 (with or without a byte-order mark), else Shift_JIS.
QString DecodeHelpText(const QByteArray& bytes);
// An HTML topic: its declared charset when it is Shift_JIS, else as DecodeHelpText.
QString DecodeHelpHtml(const QByteArray& bytes);
