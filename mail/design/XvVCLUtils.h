#pragma once
// Design files (".dpd"): the page and its items in the object text form of component
// streaming. CP932 text, CR LF line ends (the last line too), two spaces of indent per level:
//
//   object TXvDrawPanel
//     Left = 24
//     ...
//     object TXvDrawTextItem
//       Left = 19
//       ...
//       Text = 'Summer sale'
//     end
//   end
//
// Values: integers, identifiers (booleans, enumerations, named colours), sets "[a, b]",
// strings in single quotes (a quote doubled, characters below the space as #n outside the
// quotes, longer than 64 characters started on the next line one level deeper and cut into
// pieces of 64 joined by " +"), binary data "{...}" as upper-case hexadecimal, 32 bytes a
// line one level deeper. Properties are written in the classes' order, each only when it
// differs from its default.
//
// Reading takes only the registered classes (the page and the three item kinds) and their
// properties; anything else ends the reading with EDesignFileError and leaves the page as it
// was (a design is read whole before it replaces the page's). Sizes are bounded before
// anything is decoded: the file, each string, each blob and each picture's pixel size; objects
// inside an item and more than kDesignMaxItems items are refused where the reader meets them.
// What becomes pixels is held to the page (at least a post card, TXvDrawPanel::PixelBound):
// line widths, places and sizes are cut to it; font heights above kDesignMaxFontPixels are
// refused. What drawing the design costs is bounded too: pictures decoded up to
// kDesignReadMaxPicturePixels together, and a design whose items draw more than
// kDesignMaxDrawPixels (TXvDrawPanel::DrawPixels) or whose texts hold more than
// kDesignMaxTextChars characters is refused, and never saved (DesignDrawable).

#include "platform/rtl/SysUtils.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class QMenu;
class QMimeData;
class TXvDrawItem;
class TXvDrawPanel;

VESMAR_DECLARE_EXCEPTION(EDesignFileError, Exception)

// Registers the design classes by name (idempotent); reading can make only registered ones.
void RegisterDrawClasses();
void UnregisterDrawClasses();
bool IsDrawClassRegistered(const QString& className);

// The limits of reading.
constexpr qint64 kDesignFileMaxBytes = 64LL * 1024 * 1024;
constexpr int kDesignStringMaxChars = 1024 * 1024;
constexpr int kDesignBlobMaxBytes = 32 * 1024 * 1024;
// Pictures as files may hold them (pictures stored by earlier versions up to these read; a
// picture is kept at most kDesignPictureMaxSide a side, see TXvDrawPictureItem::SetPicture).
constexpr int kDesignPictureReadMaxSide = 10000;
constexpr qint64 kDesignPictureReadMaxPixels = 4096LL * 4096;
// The pixels of all the pictures of one design as they are decoded (four of the largest).
constexpr qint64 kDesignReadMaxPicturePixels = 4 * kDesignPictureReadMaxPixels;
// True when the design costs no more to draw than a design may (kDesignMaxDrawPixels,
// kDesignMaxTextChars): the reader refuses, and nothing saves, any other.
bool DesignDrawable(const TXvDrawPanel& page);
// The reason a design too costly to draw is refused.
QString DesignTooLargeText();

// The page's context menu reference is written as "FormXvDrawEditor.PopupItem" and resolved on
// reading through this (the editor sets it; without it the reference stays empty).
void SetDrawPopupMenuResolver(std::function<QMenu*(const QString& reference)> resolver);

QString ComponentToText(TXvDrawPanel& page);
QString ItemToText(TXvDrawItem& item);
// Reads the text into the page: the page's items replaced, the properties set in file order.
void TextToComponent(const QString& text, TXvDrawPanel& page);
// A new item of the page from the text of one item object.
TXvDrawItem* TextToItem(const QString& text, TXvDrawPanel& page);
bool SaveComponentToTextFile(TXvDrawPanel& page, const QString& fileName);
bool LoadComponentFromTextFile(TXvDrawPanel& page, const QString& fileName);

// The clipboard form of an item (in this program only): object text under a type of our own.
extern const char* const kDrawItemMimeType;
QMimeData* ItemToMimeData(TXvDrawItem& item);
TXvDrawItem* ItemFromMimeData(const QMimeData& data, TXvDrawPanel& page);

// The quoted form of a string value as the files write it at an indent (its continuation lines
// indented one level deeper); exposed for tests.
QString DesignStringValue(const QString& text, int indent);
