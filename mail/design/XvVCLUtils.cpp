/*
 * Writes a drawing page or a single item as indented "object … end" text, and builds them again
 * from such text. Writing goes from ComponentToText or ItemToText through WriteItem into a
 * TTextWriter. Reading goes through TTextParser, which turns the text into a tree of TObjectNode;
 * then ApplyPageProp and MakeItem apply the tree, and a refusal is thrown as EDesignFileError.
 * RegisterDrawClasses must run before a reading, since class names are checked against a shared
 * registry. Two per-thread counters limit the picture pixels and text characters of one reading.
 */
#include "mail/design/XvVCLUtils.h"

#include "mail/design/XvDrawClasses.h"
#include "platform/rtl/Colors.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SharedFiles.h"

#include <QBuffer>
#include <QFontInfo>
#include <QMenu>
#include <QFile>
#include <QMimeData>
#include <QSet>

#include <cstring>
#include <memory>
#include <variant>

const char* const kDrawItemMimeType = "application/x-vesmar-draw-item";

namespace {

// Held inside a function so that it exists at the first call, even if that call comes from another
// file's static initialization. MenuResolver() is held the same way.
QSet<QString>& Registry() {
  static QSet<QString> classes;
  return classes;
}

std::function<QMenu*(const QString&)>& MenuResolver() {
  static std::function<QMenu*(const QString&)> resolver;
  return resolver;
}

// Marked noreturn so that functions with a return value, such as AsBool and AsEnum, can end in a
// refusal without a dummy return after it.
[[noreturn]] void Refuse(const QString& what) {
  throw EDesignFileError(QStringLiteral("デザインファイルを読み込めませんでした。（%1）").arg(what));
}

// ---- identifiers of the enumerations ---------------------------------------------------

const QStringList& MirrorNames() {
  // In this list and the name lists below it, the position is the enumeration's value: WriteItem
  // and ComponentToText look names up by value, and AsEnum returns the index. Reordering a list
  // changes the meaning of files already saved.
  static const QStringList n{QStringLiteral("mtNone"), QStringLiteral("mtHorz"), QStringLiteral("mtVert")};
  return n;
}
const QStringList& ShapeNames() {
  static const QStringList n{QStringLiteral("ssHorzLine"), QStringLiteral("ssVertLine"), QStringLiteral("ssRect"),
                             QStringLiteral("ssRoundRect"), QStringLiteral("ssEllipse")};
  return n;
}
const QStringList& BrushTypeNames() {
  static const QStringList n{QStringLiteral("btColor"), QStringLiteral("btPattern")};
  return n;
}
const QStringList& AlignmentNames() {
  static const QStringList n{QStringLiteral("taLeftJustify"), QStringLiteral("taRightJustify"), QStringLiteral("taCenter")};
  return n;
}
const QStringList& OrientationNames() {
  static const QStringList n{QStringLiteral("dpoPortrait"), QStringLiteral("dpoLandscape")};
  return n;
}
const QStringList& PenModeNames() {
  // Pen modes are held as plain indexes into this list. Index 4, pmCopy, is the one WriteItem
  // leaves out as the default.
  static const QStringList n{QStringLiteral("pmBlack"),       QStringLiteral("pmWhite"),      QStringLiteral("pmNop"),
                             QStringLiteral("pmNot"),         QStringLiteral("pmCopy"),       QStringLiteral("pmNotCopy"),
                             QStringLiteral("pmMergePenNot"), QStringLiteral("pmMaskPenNot"), QStringLiteral("pmMergeNotPen"),
                             QStringLiteral("pmMaskNotPen"),  QStringLiteral("pmMerge"),      QStringLiteral("pmNotMerge"),
                             QStringLiteral("pmMask"),        QStringLiteral("pmNotMask"),    QStringLiteral("pmXor"),
                             QStringLiteral("pmNotXor")};
  return n;
}
struct TNamedStyle {
  const char16_t* Name;
  int Value;
};
// Several names may share one Qt value. Writing takes the first match, so psInsideFrame is read as
// a solid line and does not come back as psInsideFrame when the design is saved.
constexpr TNamedStyle kPenStyles[] = {{u"psSolid", Qt::SolidLine},           {u"psDash", Qt::DashLine},
                                      {u"psDot", Qt::DotLine},               {u"psDashDot", Qt::DashDotLine},
                                      {u"psDashDotDot", Qt::DashDotDotLine}, {u"psClear", Qt::NoPen},
                                      {u"psInsideFrame", Qt::SolidLine}};
constexpr TNamedStyle kBrushStyles[] = {{u"bsSolid", Qt::SolidPattern},     {u"bsClear", Qt::NoBrush},
                                        {u"bsHorizontal", Qt::HorPattern},  {u"bsVertical", Qt::VerPattern},
                                        {u"bsFDiagonal", Qt::FDiagPattern}, {u"bsBDiagonal", Qt::BDiagPattern},
                                        {u"bsCross", Qt::CrossPattern},     {u"bsDiagCross", Qt::DiagCrossPattern}};
struct TNamedCursor {
  const char16_t* Name;
  Qt::CursorShape Shape;
};
// Serves both directions: WriteItem searches by shape, ApplyItemProp by name. crDefault is missing
// here because it is accepted for reading alone, as another name for the arrow.
constexpr TNamedCursor kCursors[] = {{u"crArrow", Qt::ArrowCursor},         {u"crSizeNWSE", Qt::SizeFDiagCursor},
                                     {u"crSizeNS", Qt::SizeVerCursor},      {u"crSizeNESW", Qt::SizeBDiagCursor},
                                     {u"crSizeWE", Qt::SizeHorCursor},      {u"crNo", Qt::ForbiddenCursor},
                                     {u"crSizeAll", Qt::SizeAllCursor},     {u"crCross", Qt::CrossCursor}};

// ---- writing -----------------------------------------------------------------------------

class TTextWriter {
 public:
  // Two spaces for each level and CR LF at the end, whatever the platform.
  void Line(int indent, const QString& text) { FOut += QString(indent * 2, u' ') + text + QStringLiteral("\r\n"); }
  void Prop(int indent, const QString& name, const QString& value) { Line(indent, name + QStringLiteral(" = ") + value); }
  void Int(int indent, const QString& name, int v) { Prop(indent, name, QString::number(v)); }
  void Bool(int indent, const QString& name, bool v) {
    Prop(indent, name, v ? QStringLiteral("True") : QStringLiteral("False"));
  }
  void Color(int indent, const QString& name, TColor c) {
    QString ident;
    // A colour without a name is written as a signed 32-bit number, because the parser refuses
    // numbers above INT32_MAX. A value with its top bit set therefore comes out negative, and
    // AsColor casts it back.
    Prop(indent, name, ColorToIdent(c, ident) ? ident : QString::number(static_cast<qint32>(c)));
  }
  void String(int indent, const QString& name, const QString& s) {
    // The value may run over several lines, so DesignStringValue gets the indent and places the
    // continuation lines one level deeper than the property name.
    FOut += QString(indent * 2, u' ') + name + QStringLiteral(" = ") + DesignStringValue(s, indent) + QStringLiteral("\r\n");
  }
  void Binary(int indent, const QString& name, const QByteArray& data) {
    // Under 32 bytes the digits stay on the property's own line. From 32 on, each line takes 32
    // bytes, that is 64 digits: 40 bytes give one line of 32 and one of 8, with the brace closing
    // after the last digit.
    const bool multiLine = data.size() >= 32;
    QString text = QString(indent * 2, u' ') + name + QStringLiteral(" = {");
    int at = 0;
    // The body runs once even for empty data, which gives "{}", a value the parser accepts as zero
    // bytes.
    do {
      if (multiLine) text += QStringLiteral("\r\n") + QString((indent + 1) * 2, u' ');
      const int n = std::min(32, static_cast<int>(data.size()) - at);
      text += QString::fromLatin1(data.mid(at, n).toHex().toUpper());
      at += n;
    } while (at < data.size());
    FOut += text + QStringLiteral("}\r\n");
  }
  const QString& Text() const { return FOut; }

 private:
  QString FOut;
};

QByteArray BmpBytes(const QImage& image) {
  QByteArray bmp;
  QBuffer buffer(&bmp);
  buffer.open(QIODevice::WriteOnly);
  // Converting to 24-bit colour first gives every picture the same plain BMP layout whatever its
  // source format; an alpha channel is lost here.
  image.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP");
  return bmp;
}

// The inverse of the loop at the start of AsBmp. For example 1000, which is 0x3E8, becomes the
// bytes E8 03 00 00.
QByteArray LittleEndian32(quint32 n) {
  QByteArray b(4, '\0');
  for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
  return b;
}

QString PenStyleName(Qt::PenStyle s) {
  for (const auto& p : kPenStyles)
    if (p.Value == s) return QString::fromUtf16(p.Name);
  // Reached for a style without a name in the table, such as a custom dash pattern, which is thus
  // saved as a solid line.
  return QStringLiteral("psSolid");
}
QString BrushStyleName(Qt::BrushStyle s) {
  for (const auto& p : kBrushStyles)
    if (p.Value == s) return QString::fromUtf16(p.Name);
  return QStringLiteral("bsSolid");
}

// Each name written here must be one that ApplyItemProp accepts for the same class, or the saved
// design is refused on reading. Properties left out at their default rely on a newly constructed
// item having that same default, so change a default in both places.
void WriteItem(TTextWriter& w, TXvDrawItem& item, int indent) {
  w.Line(indent, QStringLiteral("object ") + item.ClassName());
  const int in = indent + 1;
  w.Int(in, QStringLiteral("Left"), item.x());
  w.Int(in, QStringLiteral("Top"), item.y());
  w.Int(in, QStringLiteral("Width"), item.width());
  w.Int(in, QStringLiteral("Height"), item.height());
  // A shape that is not in kCursors writes no line at all, and the item reads back with the cursor
  // it was constructed with.
  if (item.ItemCursor() != Qt::ArrowCursor)
    for (const auto& c : kCursors)
      if (c.Shape == item.ItemCursor()) w.Prop(in, QStringLiteral("Cursor"), QString::fromUtf16(c.Name));
  w.Int(in, QStringLiteral("MMLeft"), item.MMLeft());
  w.Int(in, QStringLiteral("MMTop"), item.MMTop());
  w.Int(in, QStringLiteral("MMWidth"), item.MMWidth());
  w.Int(in, QStringLiteral("MMHeight"), item.MMHeight());
  w.Bool(in, QStringLiteral("Transparent"), item.Transparent());
  w.Int(in, QStringLiteral("RotateAngle"), item.RotateAngle());
  w.Prop(in, QStringLiteral("Mirror"), MirrorNames().value(item.Mirror()));
  if (item.Color() != clWindow) w.Color(in, QStringLiteral("Color"), item.Color());
  if (!item.ParentFont()) {
    const QFont f = item.ItemFont();
    w.Prop(in, QStringLiteral("Font.Charset"), QStringLiteral("SHIFTJIS_CHARSET"));
    w.Color(in, QStringLiteral("Font.Color"), item.FontColor());
    // pixelSize() is -1 for a font set in points, so the real size is then asked of QFontInfo. The
    // height is written negative, a 12-pixel font as -12, and the reader drops the sign.
    w.Int(in, QStringLiteral("Font.Height"), -(f.pixelSize() > 0 ? f.pixelSize() : QFontInfo(f).pixelSize()));
    w.String(in, QStringLiteral("Font.Name"), f.family());
    QStringList style;
    if (f.bold()) style << QStringLiteral("fsBold");
    if (f.italic()) style << QStringLiteral("fsItalic");
    if (f.underline()) style << QStringLiteral("fsUnderline");
    if (f.strikeOut()) style << QStringLiteral("fsStrikeOut");
    // With no style set this writes "[]", which the reader takes as all four styles off.
    w.Prop(in, QStringLiteral("Font.Style"), u'[' + style.join(QStringLiteral(", ")) + u']');
  }
  w.Bool(in, QStringLiteral("Locked"), item.Locked());
  w.Bool(in, QStringLiteral("AutoSize"), item.AutoSize());
  if (auto* text = qobject_cast<TXvDrawTextItem*>(&item)) {
    if (!text->Text().isEmpty()) w.String(in, QStringLiteral("Text"), text->Text());
    w.Prop(in, QStringLiteral("Alignment"), AlignmentNames().value(text->Alignment()));
  } else if (auto* picture = qobject_cast<TXvDrawPictureItem*>(&item)) {
    w.Bool(in, QStringLiteral("Proportional"), picture->Proportional());
    w.Bool(in, QStringLiteral("Stretch"), picture->Stretch());
    if (!picture->Picture().isNull()) {
      const QByteArray bmp = BmpBytes(picture->Picture());
      QByteArray data;
      // Layout of Picture.Data: one byte with the length of the class name, the name itself, four
      // bytes of picture size, then the BMP. The BMP starts at offset 1 + 7 + 4 = 12.
      // ApplyItemProp checks the name and AsBmp checks the size.
      data += char(7);
      data += "TBitmap";
      data += LittleEndian32(static_cast<quint32>(bmp.size()));
      data += bmp;
      w.Binary(in, QStringLiteral("Picture.Data"), data);
    }
  } else if (auto* shape = qobject_cast<TXvDrawShapeItem*>(&item)) {
    w.Prop(in, QStringLiteral("ShapeStyle"), ShapeNames().value(shape->ShapeStyle()));
    w.Prop(in, QStringLiteral("BrushType"), BrushTypeNames().value(shape->BrushType()));
    // The pen and brush properties below are written when they differ from a solid black pen of
    // width 1 in mode pmCopy and a solid white brush.
    const TColor penColor = FromQColor(shape->Pen().color());
    if (penColor != clBlack) w.Color(in, QStringLiteral("Pen.Color"), penColor);
    if (shape->PenMode() != 4) w.Prop(in, QStringLiteral("Pen.Mode"), PenModeNames().value(shape->PenMode()));
    if (shape->Pen().style() != Qt::SolidLine) w.Prop(in, QStringLiteral("Pen.Style"), PenStyleName(shape->Pen().style()));
    if (shape->Pen().width() != 1) w.Int(in, QStringLiteral("Pen.Width"), shape->Pen().width());
    const TColor brushColor = FromQColor(shape->Brush().color());
    if (brushColor != clWhite) w.Color(in, QStringLiteral("Brush.Color"), brushColor);
    // A texture brush has no name in kBrushStyles, and BrushStyleName would call it bsSolid. Its
    // picture is saved under Pattern.Data instead.
    if (shape->Brush().style() != Qt::SolidPattern && shape->Brush().style() != Qt::TexturePattern)
      w.Prop(in, QStringLiteral("Brush.Style"), BrushStyleName(shape->Brush().style()));
    w.Int(in, QStringLiteral("RoundWidth"), shape->RoundWidth());
    w.Int(in, QStringLiteral("RoundHeight"), shape->RoundHeight());
    if (!shape->Pattern().isNull()) {
      const QByteArray bmp = BmpBytes(shape->Pattern());
      // Unlike Picture.Data there is no class name in front: the size comes first, so the reader
      // calls AsBmp with offset 0.
      w.Binary(in, QStringLiteral("Pattern.Data"), LittleEndian32(static_cast<quint32>(bmp.size())) + bmp);
    }
  }
  w.Line(indent, QStringLiteral("end"));
}

// ---- reading -----------------------------------------------------------------------------

struct TValue {
  enum Kind { Int, Ident, String, Set, Binary } K = Int;
  qint64 I = 0;
  QString S;
  QStringList Items;
  QByteArray Data;
};

// Path is the whole dotted name, such as "Font.Color", since the parser counts the dot as part of
// a name. Line is where that name stands and is used in the messages of the applying step, when
// the parser's position is no longer at hand.
struct TProp {
  QString Path;
  TValue Value;
  int Line = 0;
};

// Properties and children keep their file order, but in two separate lists, so how they were
// interleaved is lost and the page's properties can be applied before its items. A node owns its
// children.
struct TObjectNode {
  QString ClassName;
  std::vector<TProp> Props;
  std::vector<std::unique_ptr<TObjectNode>> Children;
};

// Reads by recursive descent with a single position, FPos, and no separate token list. It checks
// the form alone; whether a class, a property or a value makes sense is decided when the tree is
// applied. FLine must be raised for every line break passed, or the messages name the wrong line.
class TTextParser {
 public:
  // childDepth: objects at a depth below it may hold child objects (1 for a page, whose items
  // may not; 0 for an item). A child anywhere else ends the reading at once, so the reading
  // never goes deeper than that, however deep a file nests its objects.
  TTextParser(const QString& text, int childDepth) : FText(text), FChildDepth(childDepth) {}

  // Returns after the "end" that closes this object and leaves whatever follows to the caller: the
  // enclosing object's loop, or ExpectEnd at the top.
  std::unique_ptr<TObjectNode> ParseObject(int depth = 0) {
    SkipBlanks();
    if (!Keyword(QStringLiteral("object")) && !Keyword(QStringLiteral("inherited"))) Fail(QStringLiteral("object がありません"));
    auto node = std::make_unique<TObjectNode>();
    QString first = Ident();
    SkipBlanks();
    // Both "object Name: Class" and "object Class" are accepted. With a colon the first name is
    // dropped and the second is the class; without one the first is the class.
    if (Peek() == u':') {
      ++FPos;
      node->ClassName = Ident();
    } else {
      node->ClassName = first;
    }
    for (;;) {
      SkipBlanks();
      if (AtEnd()) Fail(QStringLiteral("end がありません"));
      // Tested before Ident(), which would otherwise take "end" for a property name.
      if (Keyword(QStringLiteral("end"))) return node;
      // Looks without moving on, because the nested ParseObject expects to consume the keyword
      // itself.
      if (LooksLikeKeyword(QStringLiteral("object")) || LooksLikeKeyword(QStringLiteral("inherited"))) {
        if (depth >= FChildDepth) Refuse(QStringLiteral("%1 に子オブジェクトは置けません").arg(node->ClassName));
        // Counted before the next child is parsed, so the tree never holds more than
        // kDesignMaxItems children for an object.
        if (static_cast<int>(node->Children.size()) >= kDesignMaxItems)
          Refuse(QStringLiteral("部品が多すぎます（%1 個まで）").arg(FormatFloat(QStringLiteral(",0"), double(kDesignMaxItems))));
        node->Children.push_back(ParseObject(depth + 1));
        continue;
      }
      TProp prop;
      prop.Line = FLine;
      prop.Path = Ident();
      SkipBlanks();
      if (Peek() != u'=') Fail(QStringLiteral("「=」がありません"));
      ++FPos;
      prop.Value = Value();
      node->Props.push_back(std::move(prop));
    }
  }

  // ParseObject stops at the matching "end"; without this call, text after it would be silently
  // ignored.
  void ExpectEnd() {
    SkipBlanks();
    if (!AtEnd()) Fail(QStringLiteral("最後の end の後に余分な行があります"));
  }

 private:
  [[noreturn]] void Fail(const QString& what) const { Refuse(QStringLiteral("%1 行目: %2").arg(FLine).arg(what)); }
  bool AtEnd() const { return FPos >= FText.size(); }
  // At the end of the text this is a null character, which equals none of the characters the
  // callers test for, so they need no test of their own for the end.
  QChar Peek() const { return AtEnd() ? QChar() : FText.at(FPos); }
  void SkipBlanks() {
    // Everything up to the space counts as blank, control characters included. Lines are counted
    // by LF alone, so CR LF counts once.
    while (!AtEnd() && FText.at(FPos).unicode() <= 0x20) {
      if (FText.at(FPos) == u'\n') ++FLine;
      ++FPos;
    }
  }
  // ASCII letters and digits, underscore and dot. Letters of other scripts are not part of a name
  // and end it.
  static bool IdentChar(QChar c) { return c.isLetterOrNumber() && c.unicode() < 128 ? true : c == u'_' || c == u'.'; }
  bool LooksLikeKeyword(const QString& word) const {
    if (FText.mid(FPos, word.size()).compare(word, Qt::CaseInsensitive) != 0) return false;
    const int after = FPos + static_cast<int>(word.size());
    // The word must not continue: "EndMargin" begins with "end", but the M after it makes it an
    // ordinary name.
    return after >= FText.size() || !IdentChar(FText.at(after));
  }
  bool Keyword(const QString& word) {
    if (!LooksLikeKeyword(word)) return false;
    FPos += static_cast<int>(word.size());
    return true;
  }
  QString Ident() {
    SkipBlanks();
    const int from = FPos;
    while (!AtEnd() && IdentChar(FText.at(FPos))) ++FPos;
    if (FPos == from) Fail(QStringLiteral("名前がありません"));
    return FText.mid(from, FPos - from);
  }
  // The first character decides the kind of value. Whatever starts like none of the others is read
  // as a name, which covers True and False, colours, enumeration values and menu names.
  TValue Value() {
    SkipBlanks();
    TValue v;
    const QChar c = Peek();
    if (c == u'\'' || c == u'#') {
      v.K = TValue::String;
      v.S = StringValue();
    } else if (c == u'-' || c == u'+' || c.isDigit()) {
      v.K = TValue::Int;
      const int from = FPos;
      // Steps over the sign or the first digit. A sign alone leaves no number to convert, and the
      // check of ok refuses it.
      ++FPos;
      while (!AtEnd() && FText.at(FPos).isDigit()) ++FPos;
      bool ok = false;
      v.I = FText.mid(from, FPos - from).toLongLong(&ok);
      // Keeping the value within 32 bits here is what lets AsInt narrow it without loss.
      if (!ok || v.I < INT32_MIN || v.I > INT32_MAX) Fail(QStringLiteral("数値が正しくありません"));
    } else if (c == u'[') {
      v.K = TValue::Set;
      ++FPos;
      for (;;) {
        SkipBlanks();
        if (Peek() == u']') {
          ++FPos;
          break;
        }
        v.Items << Ident();
        SkipBlanks();
        // The comma is consumed and the loop starts again, so a comma just before the closing
        // bracket is accepted too. Two names without a comma between them are refused.
        if (Peek() == u',') ++FPos;
        else if (Peek() != u']') Fail(QStringLiteral("「]」がありません"));
      }
    } else if (c == u'{') {
      v.K = TValue::Binary;
      ++FPos;
      QByteArray hex;
      for (;;) {
        if (AtEnd()) Fail(QStringLiteral("「}」がありません"));
        const QChar h = FText.at(FPos++);
        if (h == u'}') break;
        if (h == u'\n') ++FLine;
        if (h.unicode() <= 0x20) continue;
        if (!h.isLetterOrNumber() || h.unicode() >= 128) Fail(QStringLiteral("16進数が正しくありません"));
        // Checked before each digit is added, so the buffer stops at two digits for each permitted
        // byte, however long the block in the file is.
        if (hex.size() >= 2LL * kDesignBlobMaxBytes) Fail(QStringLiteral("データが大きすぎます"));
        hex += static_cast<char>(h.unicode());
      }
      if (hex.size() % 2) Fail(QStringLiteral("16進数が正しくありません"));
      v.Data = QByteArray::fromHex(hex);
      if (v.Data.size() * 2 != hex.size()) Fail(QStringLiteral("16進数が正しくありません"));
    } else {
      v.K = TValue::Ident;
      v.S = Ident();
    }
    return v;
  }
  // A string is a run of quoted pieces and #codes set directly against each other: 'a'#13#10'b' is
  // a, CR, LF, b. The loop handles one piece per turn and ends at the first thing that is neither
  // a piece nor a "+" leading to one.
  QString StringValue() {
    QString out;
    QByteArray pending;  // #128..#255: bytes of the file's code page
    // Bytes are converted together, not one by one, because a character of the code page may take
    // two of them. This must run before anything is added to out directly, or the order of the
    // characters changes.
    auto flush = [&] {
      if (!pending.isEmpty()) out += FromCp932(pending), pending.clear();
    };
    for (;;) {
      const QChar c = Peek();
      if (c == u'\'') {
        ++FPos;
        QString piece;
        for (;;) {
          // A quoted piece has to end on its own line, so a missing quote is reported there and
          // does not swallow the rest of the file.
          if (AtEnd() || FText.at(FPos) == u'\n') Fail(QStringLiteral("文字列が閉じていません"));
          const QChar q = FText.at(FPos++);
          if (q == u'\'') {
            // Two quotes in a row stand for one quote in the text: 'it''s' is read as it's.
            if (Peek() == u'\'') {
              ++FPos;
              piece += u'\'';
              continue;
            }
            break;
          }
          piece += q;
        }
        // Between code bytes (#131'Z'#129'[' of a writer that codes every byte above 127), an
        // ASCII piece is the second byte of a character.
        bool ascii = true;
        for (QChar q : piece) ascii = ascii && q.unicode() < 128;
        // With #131'Z'#129'[' the first byte waits in pending, Z joins it, then 129 and the
        // bracket: 83 5A 81 5B in hex, converted as two characters. With nothing pending, or with
        // a character above 127 in the piece, the piece is text of its own.
        if (!pending.isEmpty() && ascii) {
          pending += piece.toLatin1();
        } else {
          flush();
          out += piece;
        }
      } else if (c == u'#') {
        ++FPos;
        const int from = FPos;
        while (!AtEnd() && FText.at(FPos).isDigit()) ++FPos;
        bool ok = false;
        const int code = FText.mid(from, FPos - from).toInt(&ok);
        if (!ok || code < 0 || code > 0xFFFF) Fail(QStringLiteral("文字コードが正しくありません"));
        // Codes from 128 to 255 are bytes of the code page; all others are UTF-16 units. So #13 is
        // a carriage return and #12354 is the character U+3042, while #131 waits for its second
        // byte.
        if (code >= 128 && code <= 255) {
          pending += static_cast<char>(code);
        } else {
          flush();
          out += QChar(code);
        }
      } else {
        // "+" joins pieces across lines.
        const int save = FPos, saveLine = FLine;
        SkipBlanks();
        if (Peek() == u'+') {
          ++FPos;
          SkipBlanks();
          if (Peek() == u'\'' || Peek() == u'#') continue;
        }
        // No further piece follows, so the position and the line go back together. Restoring just
        // one would make later messages count lines wrongly.
        FPos = save;
        FLine = saveLine;
        break;
      }
      // Measured after each piece, with the waiting bytes counted as well, so that a long chain of
      // pieces is stopped while it grows.
      if (out.size() + pending.size() > kDesignStringMaxChars) Fail(QStringLiteral("文字列が長すぎます"));
    }
    flush();
    return out;
  }

  // A reference, not a copy: the text must outlive the parser. The tree holds its own strings and
  // does not depend on it.
  const QString& FText;
  const int FChildDepth;
  int FPos = 0;
  int FLine = 1;
};

// ---- applying ---------------------------------------------------------------------------

int AsInt(const TProp& p) {
  if (p.Value.K != TValue::Int) Refuse(QStringLiteral("%1 行目: %2 は数値ではありません").arg(p.Line).arg(p.Path));
  return static_cast<int>(p.Value.I);
}
// Case does not matter here, whereas AsEnum wants the name exactly as listed.
bool AsBool(const TProp& p) {
  if (p.Value.K == TValue::Ident) {
    if (p.Value.S.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
    if (p.Value.S.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
  }
  Refuse(QStringLiteral("%1 行目: %2 は True か False ではありません").arg(p.Line).arg(p.Path));
}
// Returns the position in the list, which the callers cast to the enumeration: "taCenter" gives 2
// with AlignmentNames().
int AsEnum(const TProp& p, const QStringList& names) {
  if (p.Value.K == TValue::Ident) {
    const int i = names.indexOf(p.Value.S);
    if (i >= 0) return i;
  }
  Refuse(QStringLiteral("%1 行目: %2 の値が正しくありません").arg(p.Line).arg(p.Path));
}
QString AsString(const TProp& p) {
  if (p.Value.K != TValue::String) Refuse(QStringLiteral("%1 行目: %2 は文字列ではありません").arg(p.Line).arg(p.Path));
  return p.Value.S;
}
TColor AsColor(const TProp& p) {
  // Takes the signed form that TTextWriter::Color writes for colours without a name; names go
  // through IdentToColor below.
  if (p.Value.K == TValue::Int) return static_cast<TColor>(p.Value.I);
  TColor c = 0;
  if (p.Value.K == TValue::Ident && IdentToColor(p.Value.S, c)) return c;
  Refuse(QStringLiteral("%1 行目: %2 は色ではありません").arg(p.Line).arg(p.Path));
}
// The pixels of the pictures decoded, and the characters of the texts read, so far by the
// reading under way.
thread_local qint64 gDecodedPicturePixels = 0;
thread_local qint64 gReadTextChars = 0;

// at is where the four size bytes start: 8 for Picture.Data, after the length byte and "TBitmap",
// and 0 for Pattern.Data. The stated size must equal the rest of the data exactly, so data cut
// short or with bytes added is refused.
QImage AsBmp(const TProp& p, const QByteArray& data, int at) {
  if (data.size() < at + 4) Refuse(QStringLiteral("%1 行目: %2 が短すぎます").arg(p.Line).arg(p.Path));
  quint32 n = 0;
  for (int i = 0; i < 4; ++i) n |= static_cast<quint32>(static_cast<unsigned char>(data[at + i])) << (8 * i);
  const QByteArray bmp = data.mid(at + 4);
  // 26 bytes is the least that lets the width at offset 18 and the height at offset 22 be read,
  // four bytes each.
  if (n != static_cast<quint32>(bmp.size()) || bmp.size() < 26 || !bmp.startsWith("BM"))
    Refuse(QStringLiteral("%1 行目: %2 の画像が正しくありません").arg(p.Line).arg(p.Path));
  // The pixel size from the information header, before the picture is decoded.
  auto le32 = [&](int o) {
    qint32 v = 0;
    // Copied because offset 18 is not aligned for a direct 32-bit read.
    std::memcpy(&v, bmp.constData() + o, 4);
    return v;
  };
  // A BMP stored from the top down has a negative height, hence the absolute values. Widening to
  // 64 bits first matters for INT32_MIN, which has no positive 32-bit counterpart.
  const qint64 w = std::abs(static_cast<qint64>(le32(18))), h = std::abs(static_cast<qint64>(le32(22)));
  if (w <= 0 || h <= 0 || w > kDesignPictureReadMaxSide || h > kDesignPictureReadMaxSide || w * h > kDesignPictureReadMaxPixels)
    Refuse(QStringLiteral("%1 行目: %2 の画像が大きすぎます").arg(p.Line).arg(p.Path));
  // Added before decoding, so the picture that passes the total is refused without memory being
  // spent on its pixels.
  gDecodedPicturePixels += w * h;
  if (gDecodedPicturePixels > kDesignReadMaxPicturePixels)
    Refuse(QStringLiteral("%1 行目: 画像が多すぎます（合わせて %2 万画素まで）")
               .arg(p.Line)
               .arg(FormatFloat(QStringLiteral(",0"), double(kDesignReadMaxPicturePixels / 10000))));
  QImage image;
  if (!image.loadFromData(bmp, "BMP")) Refuse(QStringLiteral("%1 行目: %2 の画像を読めません").arg(p.Line).arg(p.Path));
  return image;
}

// Also used where the property exists but its value is of the wrong kind, such as a number for
// Font.Style.
[[noreturn]] void UnknownProperty(const TProp& p, const QString& className) {
  Refuse(QStringLiteral("%1 行目: %2 に %3 はありません").arg(p.Line).arg(className, p.Path));
}

// An item's place and size: within twice the longest page on either side of the page, never
// a negative size. Files this program writes never come near the bounds.
int ItemPixels(const TXvDrawItem& item, const TProp& p, bool size) {
  // With a PixelBound of 1000, a Left of 5000 becomes 2000 and a Width of -3 becomes 0. An item
  // without a panel has a bound of 0, so its place and size all become 0.
  const int bound = 2 * (item.Panel() ? item.Panel()->PixelBound() : 0);
  return std::clamp(AsInt(p), size ? 0 : -bound, bound);
}
// The same rule in millimetres, from a constant, so it does not depend on the panel.
int ItemMM(const TProp& p, bool size) { return std::clamp(AsInt(p), size ? 0 : -2 * kDesignPageMaxMM, 2 * kDesignPageMaxMM); }

// Finds the property by name, first among those shared by all items, then among those of the
// item's own class. A branch that matches must return or throw, because the end of the function
// refuses the property as unknown. A property added to WriteItem needs its branch here.
void ApplyItemProp(TXvDrawItem& item, const TProp& p) {
  const QString& n = p.Path;
  const int bound = item.Panel() ? item.Panel()->PixelBound() : 0;
  // Each of these four lines changes one number and keeps the item's current value for the other,
  // so they may come in any order in the file.
  if (n == u"Left") return item.move(ItemPixels(item, p, false), item.y());
  if (n == u"Top") return item.move(item.x(), ItemPixels(item, p, false));
  if (n == u"Width") return item.resize(ItemPixels(item, p, true), item.height());
  if (n == u"Height") return item.resize(item.width(), ItemPixels(item, p, true));
  if (n == u"Cursor") {
    if (p.Value.K == TValue::Ident)
      for (const auto& c : kCursors)
        if (p.Value.S == QString::fromUtf16(c.Name)) return item.SetItemCursor(c.Shape);
    if (p.Value.K == TValue::Ident && p.Value.S == u"crDefault") return item.SetItemCursor(Qt::ArrowCursor);
    if (p.Value.K == TValue::Int) return;  // a cursor of no name: no meaning here
    UnknownProperty(p, item.ClassName());
  }
  // SetMM takes 1 to 4 for left, top, width and height, in that order.
  if (n == u"MMLeft") return item.SetMM(1, ItemMM(p, false));
  if (n == u"MMTop") return item.SetMM(2, ItemMM(p, false));
  if (n == u"MMWidth") return item.SetMM(3, ItemMM(p, true));
  if (n == u"MMHeight") return item.SetMM(4, ItemMM(p, true));
  if (n == u"Transparent") return item.SetTransparent(AsBool(p));
  if (n == u"RotateAngle") return item.SetRotateAngle(AsInt(p));
  if (n == u"Mirror") return item.SetMirror(static_cast<TMirrorType>(AsEnum(p, MirrorNames())));
  if (n == u"Color") return item.SetColor(AsColor(p));
  if (n.startsWith(u"Font.")) {
    // Each Font line starts from the item's present font and colour, changes one part and sets
    // both again, so the lines of a file add up whatever their order.
    QFont f = item.ItemFont();
    TColor color = item.FontColor();
    if (n == u"Font.Charset") {
      // The charset is checked for its kind and then has no effect: the font and colour are set
      // again unchanged.
      if (p.Value.K != TValue::Ident && p.Value.K != TValue::Int) UnknownProperty(p, item.ClassName());
    } else if (n == u"Font.Color") {
      color = AsColor(p);
    } else if (n == u"Font.Height") {
      // One limit, whatever the screen and the page: the editor's.
      const int h = AsInt(p);
      if (h == 0) Refuse(QStringLiteral("%1 行目: Font.Height が正しくありません").arg(p.Line));
      // Compared in 64 bits because the absolute value of INT32_MIN does not fit in an int. This
      // check must stay ahead of the std::abs(h) in setPixelSize below.
      if (std::abs(static_cast<qint64>(h)) > kDesignMaxFontPixels)
        Refuse(QStringLiteral("%1 行目: Font.Height が大きすぎます（%2 ピクセルまで）").arg(p.Line).arg(kDesignMaxFontPixels));
      f.setPixelSize(std::abs(h));
    } else if (n == u"Font.Name") {
      f.setFamily(AsString(p));
    } else if (n == u"Font.Style") {
      if (p.Value.K != TValue::Set) UnknownProperty(p, item.ClassName());
      // The set states the whole style: a name missing from it switches that style off, and names
      // other than these four are ignored.
      f.setBold(p.Value.Items.contains(QStringLiteral("fsBold")));
      f.setItalic(p.Value.Items.contains(QStringLiteral("fsItalic")));
      f.setUnderline(p.Value.Items.contains(QStringLiteral("fsUnderline")));
      f.setStrikeOut(p.Value.Items.contains(QStringLiteral("fsStrikeOut")));
    } else {
      UnknownProperty(p, item.ClassName());
    }
    return item.SetItemFont(f, color);
  }
  if (n == u"Locked") return item.SetLocked(AsBool(p));
  if (n == u"AutoSize") return item.SetAutoSize(AsBool(p));
  if (auto* text = qobject_cast<TXvDrawTextItem*>(&item)) {
    if (n == u"Text") {
      const QString value = AsString(p);
      // Refused before it is measured.
      gReadTextChars += value.size();
      // The count runs over the whole reading, so many texts that are each short enough can still
      // be refused together.
      if (gReadTextChars > kDesignMaxTextChars) Refuse(DesignTooLargeText());
      return text->SetText(value);
    }
    if (n == u"Alignment") return text->SetAlignment(static_cast<TAlignment>(AsEnum(p, AlignmentNames())));
  } else if (auto* picture = qobject_cast<TXvDrawPictureItem*>(&item)) {
    if (n == u"Proportional") return picture->SetProportional(AsBool(p));
    if (n == u"Stretch") return picture->SetStretch(AsBool(p));
    if (n == u"Picture.Data") {
      if (p.Value.K != TValue::Binary) UnknownProperty(p, item.ClassName());
      const QByteArray& d = p.Value.Data;
      // The first byte is the length of the class name. With 7 the name is bytes 1 to 7 and the
      // size starts at offset 8. Empty data gives length 0 and is refused by the size test that
      // follows.
      const int nameLength = d.isEmpty() ? 0 : static_cast<unsigned char>(d[0]);
      if (d.size() < 1 + nameLength || d.mid(1, nameLength) != "TBitmap")
        Refuse(QStringLiteral("%1 行目: Picture.Data はビットマップではありません").arg(p.Line));
      return picture->SetPicture(AsBmp(p, d, 1 + nameLength));
    }
  } else if (auto* shape = qobject_cast<TXvDrawShapeItem*>(&item)) {
    if (n == u"ShapeStyle") return shape->SetShapeStyle(static_cast<TXvDrawShapeStyle>(AsEnum(p, ShapeNames())));
    if (n == u"BrushType") return shape->SetBrushType(static_cast<TXvBrushType>(AsEnum(p, BrushTypeNames())));
    if (n == u"Pen.Color") {
      // Pen and brush are changed as copies and set back whole, so that a line for the colour does
      // not undo the style or the width read before it.
      QPen pen = shape->Pen();
      pen.setColor(ToQColor(AsColor(p)));
      return shape->SetPen(pen);
    }
    if (n == u"Pen.Mode") return shape->SetPenMode(AsEnum(p, PenModeNames()));
    if (n == u"Pen.Style") {
      if (p.Value.K == TValue::Ident)
        for (const auto& s : kPenStyles)
          if (p.Value.S == QString::fromUtf16(s.Name)) {
            QPen pen = shape->Pen();
            pen.setStyle(static_cast<Qt::PenStyle>(s.Value));
            return shape->SetPen(pen);
          }
      UnknownProperty(p, item.ClassName());
    }
    if (n == u"Pen.Width") {
      QPen pen = shape->Pen();
      // Width 0 is allowed and is Qt's cosmetic pen, drawn one pixel wide at any scale.
      pen.setWidth(std::clamp(AsInt(p), 0, bound));  // no wider than the page is long
      return shape->SetPen(pen);
    }
    if (n == u"Brush.Color") {
      QBrush brush = shape->Brush();
      brush.setColor(ToQColor(AsColor(p)));
      return shape->SetBrush(brush);
    }
    if (n == u"Brush.Style") {
      if (p.Value.K == TValue::Ident)
        for (const auto& s : kBrushStyles)
          if (p.Value.S == QString::fromUtf16(s.Name)) {
            QBrush brush = shape->Brush();
            brush.setStyle(static_cast<Qt::BrushStyle>(s.Value));
            return shape->SetBrush(brush);
          }
      UnknownProperty(p, item.ClassName());
    }
    if (n == u"RoundWidth") return shape->SetRoundWidth(AsInt(p));
    if (n == u"RoundHeight") return shape->SetRoundHeight(AsInt(p));
    if (n == u"Pattern.Data") {
      if (p.Value.K != TValue::Binary) UnknownProperty(p, item.ClassName());
      return shape->SetPattern(AsBmp(p, p.Value.Data, 0));
    }
  }
  // Also reached when the property belongs to another kind of item, such as Text on a shape.
  UnknownProperty(p, item.ClassName());
}

void ApplyPageProp(TXvDrawPanel& page, const TProp& p) {
  const QString& n = p.Path;
  // These four values are still checked to be numbers, then dropped. ComponentToText writes them
  // all the same, so they have to be accepted.
  if (n == u"Left" || n == u"Top") return (void)AsInt(p);  // the editor lays the page out
  if (n == u"Width" || n == u"Height") return (void)AsInt(p);  // follows the millimetre size
  // The lower limit is 1, so a file cannot make a page without width or height.
  if (n == u"MMWidth") return page.SetMMWidth(std::clamp(AsInt(p), 1, kDesignPageMaxMM));
  if (n == u"MMHeight") return page.SetMMHeight(std::clamp(AsInt(p), 1, kDesignPageMaxMM));
  if (n == u"ShowGrid") return page.SetShowGrid(AsBool(p));
  if (n == u"GridColor") return page.SetGridColor(AsColor(p));
  if (n == u"Orientation") return page.SetOrientation(static_cast<TXvDrawPanelOrientation>(AsEnum(p, OrientationNames())));
  if (n == u"PopupMenu") {
    if (p.Value.K != TValue::Ident) UnknownProperty(p, page.ClassName());
    // The writer's "owner.name" arrives as a single identifier because the dot belongs to names.
    // With no resolver set the page gets no menu, and the reading goes on.
    return page.SetPopupMenu(MenuResolver() ? MenuResolver()(p.Value.S) : nullptr);
  }
  if (n == u"Color") return page.SetPageColor(AsColor(p));
  UnknownProperty(p, page.ClassName());
}

// Constructs the item on the page straight away, then applies its properties in file order. On a
// refusal the item is deleted and the exception goes on, so the caller gets a finished item or
// none.
TXvDrawItem* MakeItem(const TObjectNode& node, TXvDrawPanel& page) {
  if (!IsDrawClassRegistered(node.ClassName) || node.ClassName == u"TXvDrawPanel" || node.ClassName == u"TXvDrawItem")
    Refuse(QStringLiteral("クラス %1 は登録されていません").arg(node.ClassName));
  TXvDrawItem* item = nullptr;
  // The last branch takes whatever name is left, which is TXvDrawShapeItem with the names
  // registered below. A further class added to the registry needs its own branch here, or it is
  // made as a shape.
  if (node.ClassName == u"TXvDrawTextItem") item = new TXvDrawTextItem(&page);
  else if (node.ClassName == u"TXvDrawPictureItem") item = new TXvDrawPictureItem(&page);
  else item = new TXvDrawShapeItem(&page);
  try {
    if (!node.Children.empty()) Refuse(QStringLiteral("%1 に子オブジェクトは置けません").arg(node.ClassName));
    for (const TProp& p : node.Props) ApplyItemProp(*item, p);
  } catch (...) {
    delete item;  // a half-read item does not stay; the ones before it do
    throw;
  }
  // Called once all properties are set, so the item can rely on having its complete state.
  item->Loaded();
  return item;
}

QString ReadFileText(const QString& fileName) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly))
    throw EInOutError(QStringLiteral("ファイルを開けませんでした。（%1）").arg(fileName));
  // Checked before readAll(), so an oversized file is not brought into memory. It is refused as a
  // bad design, while a file that cannot be opened is an EInOutError.
  if (f.size() > kDesignFileMaxBytes) Refuse(QStringLiteral("ファイルが大きすぎます"));
  return FromCp932(f.readAll());
}

}  // namespace

// Calling it again changes nothing, since the registry is a set. The page class and the base item
// class are registered too, but MakeItem refuses both as items.
void RegisterDrawClasses() {
  for (const char* c : {"TXvDrawItem", "TXvDrawTextItem", "TXvDrawPictureItem", "TXvDrawShapeItem", "TXvDrawPanel"})
    Registry().insert(QString::fromLatin1(c));
}
// After this every reading is refused until the classes are registered again; writing does not
// look at the registry.
void UnregisterDrawClasses() { Registry().clear(); }
bool IsDrawClassRegistered(const QString& className) { return Registry().contains(className); }

// Replaces the resolver set before. An empty function switches the lookup off.
void SetDrawPopupMenuResolver(std::function<QMenu*(const QString&)> resolver) { MenuResolver() = std::move(resolver); }

// Produces what StringValue reads back. Printable characters go in quotes with inner quotes
// doubled, and control characters become #codes. Characters above 127 stay in the quotes, so they
// are not mistaken for the code-page bytes that #128 to #255 mean to the reader.
QString DesignStringValue(const QString& s, int indent) {
  constexpr int kLineLength = 64;
  if (s.isEmpty()) return QStringLiteral("''");
  QString out;
  const int deeper = indent + 1;
  auto newLine = [&] { out += QStringLiteral("\r\n") + QString(deeper * 2, u' '); };
  const int l = static_cast<int>(s.size());
  // A string of more than 64 characters starts on a line of its own below the property name.
  if (l > kLineLength) newLine();
  // i is the next character to write and k the one that began the current line, so i - k counts
  // characters of the text, not the quotes and codes added. 100 plain characters give a line of
  // 64, then a second of 36 with k at 64.
  int i = 0, k = 0;
  do {
    bool lineBreak = false;
    if (s.at(i).unicode() >= 0x20) {
      const int j = i;
      do {
        ++i;
      } while (i < l && s.at(i).unicode() >= 0x20 && i - k < kLineLength);
      if (i - k >= kLineLength) lineBreak = true;
      out += u'\'' + s.mid(j, i - j).replace(u'\'', QStringLiteral("''")) + u'\'';
    } else {
      out += u'#' + QString::number(s.at(i).unicode());
      ++i;
      if (i - k >= kLineLength) lineBreak = true;
    }
    // No "+" after the last piece: 128 characters break once, after the 64th, and simply end at
    // the 128th.
    if (lineBreak && i < l) {
      out += QStringLiteral(" +");
      newLine();
      k = i;
    }
  } while (i < l);
  return out;
}

QString ComponentToText(TXvDrawPanel& page) {
  TTextWriter w;
  w.Line(0, QStringLiteral("object TXvDrawPanel"));
  w.Int(1, QStringLiteral("Left"), page.x());
  w.Int(1, QStringLiteral("Top"), page.y());
  w.Int(1, QStringLiteral("Width"), page.width());
  w.Int(1, QStringLiteral("Height"), page.height());
  w.Int(1, QStringLiteral("MMWidth"), page.MMWidth());
  w.Int(1, QStringLiteral("MMHeight"), page.MMHeight());
  w.Bool(1, QStringLiteral("ShowGrid"), page.ShowGrid());
  w.Color(1, QStringLiteral("GridColor"), page.GridColor());
  w.Prop(1, QStringLiteral("Orientation"), OrientationNames().value(page.Orientation()));
  if (QMenu* menu = page.PopupMenu()) {
    // The menu is named "owner.name" if its designOwner property is set, else by its object name
    // alone. The resolver must understand the same form.
    QString owner = menu->property("designOwner").toString();
    w.Prop(1, QStringLiteral("PopupMenu"), (owner.isEmpty() ? QString() : owner + u'.') + menu->objectName());
  }
  if (page.PageColor() != clWindow) w.Color(1, QStringLiteral("Color"), page.PageColor());
  // Items are written in the page's own order, and reading makes them again in that order.
  for (TXvDrawItem* item : page.Items()) WriteItem(w, *item, 1);
  w.Line(0, QStringLiteral("end"));
  return w.Text();
}

// Written without indent, so the item stands as a top-level object, as TextToItem expects.
QString ItemToText(TXvDrawItem& item) {
  TTextWriter w;
  WriteItem(w, item, 0);
  return w.Text();
}

// Parses the whole text, applies it to a separate page, measures that page, and hands the design
// over as the very last step. An exception from any earlier step therefore leaves the given page
// untouched.
void TextToComponent(const QString& text, TXvDrawPanel& page) {
  TTextParser parser(text, 1);
  const std::unique_ptr<TObjectNode> root = parser.ParseObject();
  parser.ExpectEnd();
  if (root->ClassName != u"TXvDrawPanel" || !IsDrawClassRegistered(root->ClassName))
    Refuse(QStringLiteral("クラス %1 はデザインのページではありません").arg(root->ClassName));
  // Read whole into a page of its own first: a file that does not read leaves the page as it was.
  const std::unique_ptr<TXvDrawPanel> read = page.NewReadingPage();
  // Reset here, not at the end, because a reading that was refused leaves its counts behind on
  // this thread.
  gDecodedPicturePixels = gReadTextChars = 0;
  for (const TProp& p : root->Props) ApplyPageProp(*read, p);
  for (const auto& child : root->Children) MakeItem(*child, *read);
  // The counters limit what is read, while this measures what the finished page would have to
  // draw, so it can be asked only once all the items are in.
  if (!DesignDrawable(*read)) Refuse(DesignTooLargeText());
  page.TakeDesign(*read);
}

// Unlike TextToComponent this adds to the given page directly. The text is parsed to its end
// before the item is made, so a syntax error does not touch the page. The depth of 0 means that
// the item may hold no child objects.
TXvDrawItem* TextToItem(const QString& text, TXvDrawPanel& page) {
  TTextParser parser(text, 0);
  const std::unique_ptr<TObjectNode> node = parser.ParseObject();
  parser.ExpectEnd();
  gDecodedPicturePixels = gReadTextChars = 0;
  return MakeItem(*node, page);
}

// Asked by both the saving and the loading of a page, which keeps the two limits the same. A page
// exactly at a limit passes.
bool DesignDrawable(const TXvDrawPanel& page) {
  return page.DrawPixels() <= kDesignMaxDrawPixels && page.TextChars() <= kDesignMaxTextChars;
}

QString DesignTooLargeText() {
  // The pixel limit is shown in units of 10,000, as 万 in the message means, so 250,000,000 would
  // read 25,000.
  return QStringLiteral("文字や画像が大きすぎるか多すぎます（描く画素が合わせて %1 万画素まで、文字が合わせて %2 文字まで）")
      .arg(FormatFloat(QStringLiteral(",0"), double(kDesignMaxDrawPixels / 10000)),
           FormatFloat(QStringLiteral(",0"), double(kDesignMaxTextChars)));
}

// Returns true or throws, never false. The check comes before any writing, so a design that is too
// large leaves the existing file as it was.
bool SaveComponentToTextFile(TXvDrawPanel& page, const QString& fileName) {
  // A design the reader would refuse is not written: every design saved reads back.
  if (!DesignDrawable(page))
    throw EDesignFileError(QStringLiteral("デザインを保存できませんでした。（%1）\n文字を小さくするか、文字や画像を減らしてから、"
                                          "もう一度保存してください。")
                               .arg(DesignTooLargeText()));
  // The same code page as ReadFileText uses; the two have to change together.
  const QByteArray bytes = ToCp932(ComponentToText(page));
  // The design folder is shared by the shop's PCs: its group may write the file.
  if (!WriteSharedFile(fileName, bytes, TSharedFileKind::Plain))
    throw EInOutError(QStringLiteral("デザインファイルを保存できませんでした。（%1）").arg(fileName));
  return true;
}

// Also returns true or throws: EInOutError when the file cannot be opened, EDesignFileError when
// its content is refused. The page keeps its design in both cases.
bool LoadComponentFromTextFile(TXvDrawPanel& page, const QString& fileName) {
  TextToComponent(ReadFileText(fileName), page);
  return true;
}

// The caller owns the returned object. The text travels as UTF-8, not in the code page of the
// files, so characters that the code page lacks are kept.
QMimeData* ItemToMimeData(TXvDrawItem& item) {
  auto* data = new QMimeData;
  data->setData(QString::fromLatin1(kDrawItemMimeType), ItemToText(item).toUtf8());
  return data;
}

TXvDrawItem* ItemFromMimeData(const QMimeData& data, TXvDrawPanel& page) {
  const QByteArray bytes = data.data(QString::fromLatin1(kDrawItemMimeType));
  // Data without this format arrives empty, so it ends here as nullptr, as does data beyond the
  // file limit. Text that is present but wrong makes TextToItem throw instead, so callers have to
  // handle both outcomes.
  if (bytes.isEmpty() || bytes.size() > kDesignFileMaxBytes) return nullptr;
  return TextToItem(QString::fromUtf8(bytes), page);
}
