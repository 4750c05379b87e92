/*
 * Stores named numbers with their display format, groups them into sets and finds them by name.
 * The create functions build on each other, and the item list uses them to append values that are
 * missing on request. Lookups go through ScoreCaptionKey and scan in order, so among equal names
 * the first one is read and written. Copying a set copies its item list too, along with the rule
 * on who frees the items.
 */
#include "scores/model/QaScoreClasses.h"

#include "platform/rtl/Formats.h"
#include "scores/model/VesmarGeneralItems.h"

// ---- one value ------------------------------------------------------------------------------

std::unique_ptr<TQaScoreItem> TQaScoreItem::CreateValue(const QString& caption, long double value) {
  auto item = std::make_unique<TQaScoreItem>();
  item->Caption = caption;
  item->Value = value;
  return item;
}

std::unique_ptr<TQaScoreItem> TQaScoreItem::CreateWithID(const QString& id, const QString& caption, long double value) {
  auto item = CreateValue(caption, value);
  item->ID = id;
  return item;
}

std::unique_ptr<TQaScoreItem> TQaScoreItem::CreateWithFormat(const QString& id, const QString& caption,
                                                             const QString& format, long double value) {
  auto item = CreateWithID(id, caption, value);
  item->Format = format;
  return item;
}

std::unique_ptr<TQaScoreItem> TQaScoreItem::CreateOfKind(const QString& caption, uint8_t kind) {
  // Format stays empty, so GetFormat goes by the kind, while FormatValue with an empty pattern
  // shows the general form.
  auto item = CreateValue(caption, 0);
  item->Kind = kind;
  return item;
}

QString TQaScoreItem::GetFormat() const {
  // An own format wins over the kind, whatever the kind is.
  if (!Format.isEmpty()) return Format;
  switch (Kind) {
    case qskNumber:
      return QStringLiteral(",0.#");
    case qskMoney:
      return QStringLiteral(",0");
    case qskOneDecimal:
      return QStringLiteral("0.0");
    default:
      return QString();
  }
}

QString TQaScoreItem::FormatValue(const QString& format) const {
  const QString pattern = format.isEmpty() ? Format : format;
  // No pattern: the general number form, 15 significant digits.
  if (pattern.isEmpty()) return FloatToStr(static_cast<double>(Value));
  return FormatFloat(pattern, Value);
}

void TQaScoreItem::Assign(const TObject* source) {
  auto* s = dynamic_cast<const TQaScoreItem*>(source);
  if (!s) RaiseAssignError(source, this);
  // Going on would write the kind's pattern into this item's own empty Format.
  if (s == this) return;
  ID = s->ID;
  Caption = s->Caption;
  Value = s->Value;
  Visible = s->Visible;
  Kind = s->Kind;
  // The pattern derived from the kind becomes a fixed one in the copy. A money item of 1234567
  // without a format shows "1234567" by FormatValue, its copy "1,234,567"; changing the copy's
  // Kind later no longer changes its pattern.
  Format = s->GetFormat();
}

// ---- the values of one set ------------------------------------------------------------------

TQaScoreItem* TQaScoreItemList::FindByName(const QString& name) const {
  // The key of the wanted name is made once; those of the items are made anew at each comparison,
  // so a changed Caption takes effect at once.
  const QByteArray key = ScoreCaptionKey(name);
  for (TQaScoreItem* item : FItems)
    if (ScoreCaptionKey(item->Caption) == key) return item;
  return nullptr;
}

long double TQaScoreItemList::GetValue(const QString& name, bool addIfMissing, long double defaultValue) {
  // Set before the try, so an exception during lookup or adding also ends in the default. An
  // existing item's value is returned even when it is 0.
  long double result = defaultValue;
  try {
    if (TQaScoreItem* item = FindByName(name)) {
      result = item->Value;
    } else if (addIfMissing) {
      Add(TQaScoreItem::CreateValue(name, defaultValue).release());
    }
  } catch (const std::exception&) {
  }
  return result;
}

bool TQaScoreItemList::SetValue(const QString& name, bool addIfMissing, long double value) {
  // Turns true only after the value is stored, so false covers both a missing name and an
  // exception.
  bool done = false;
  try {
    if (TQaScoreItem* item = FindByName(name)) {
      item->Value = value;
      done = true;
    } else if (addIfMissing) {
      Add(TQaScoreItem::CreateValue(name, value).release());
      done = true;
    }
  } catch (const std::exception&) {
  }
  return done;
}

QString TQaScoreItemList::GetText(const QString& name) const {
  try {
    // Goes by the Format field alone, not by the kind. An exception while formatting gives the
    // same empty text as a missing name.
    if (const TQaScoreItem* item = FindByName(name)) return item->FormatValue(QString());
  } catch (const std::exception&) {
  }
  return QString();
}

void TQaScoreItemList::CopyFrom(const TQaScoreItemList* source) {
  // A null source leaves the list as it is; copying from itself would clear the very items to be
  // copied.
  if (!source || source == this) return;
  // Clear must run under the old flag, which tells whether the present items are freed. With the
  // flag changed first, a referring list could delete items it doesn't own, or an owning one lose
  // its items unfreed.
  Clear();
  FOwnsObjects = source->FOwnsObjects;
  for (TQaScoreItem* item : source->FItems) {
    if (FOwnsObjects) {
      auto copy = std::make_unique<TQaScoreItem>();
      copy->Assign(item);
      Add(copy.release());
    } else {
      // Shared items still belong to someone else and must outlive their use through this list.
      Add(item);
    }
  }
}

// ---- one set --------------------------------------------------------------------------------

TQaScore::TQaScore() : FItems(std::make_unique<TQaScoreItemList>(true)) {}

TQaScore::~TQaScore() = default;

void TQaScore::Assign(const TObject* source) {
  auto* s = dynamic_cast<const TQaScore*>(source);
  if (!s) RaiseAssignError(source, this);
  if (s == this) return;
  ID = s->ID;
  Caption = s->Caption;
  Memo = s->Memo;
  // Replaces the present items and may turn the list into a referring one if the source's list is.
  FItems->CopyFrom(s->FItems.get());
}

// ---- several sets ---------------------------------------------------------------------------

TQaScore* TQaScoreList::FindByID(const QString& id) const {
  // IDs are compared by the same key as captions, so ASCII case makes no difference.
  const QByteArray key = ScoreCaptionKey(id);
  for (TQaScore* score : FItems)
    if (ScoreCaptionKey(score->ID) == key) return score;
  return nullptr;
}
