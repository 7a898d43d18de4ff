/*
 * Keeps a long double behind a line edit, shown in fixed notation with two decimals and the
 * locale's decimal separator. Each text change is parsed into value_. Unparsable text is put back
 * to the last good text on the next event-loop turn, and an error is shown. Keys are filtered so
 * that only digits, shortcuts and one decimal separator get in. Losing focus rewrites the text
 * from value_.
 */
#include "ui/number_edit.h"

#include <charconv>
#include <string>

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <optional>

#include "numbers/str_to_float.h"
#include "ui/application.h"

namespace pelmora {

NumberEdit::NumberEdit(long double value, QWidget* parent)
    : QLineEdit(parent),
      decimalSeparator_(QLocale().decimalPoint()),
      groupSeparator_(QLocale().groupSeparator()) {
  // Connected before SetValue so the first text goes through ReadText, which sets value_ and
  // lastNumberText_, the text that bad input falls back to.
  connect(this, &QLineEdit::textChanged, this, &NumberEdit::ReadText);
  SetValue(value);
}

void NumberEdit::SetValue(long double value) {
  setText(Mask(value, decimalSeparator_));
}

QString NumberEdit::Mask(long double value, const QString& decimalSeparator) {
  // For example, 3.14159 becomes 314.159, then 314, then 3.14.
  long double rounded = std::roundl(value * 100.0L) / 100.0L;
  if (!std::isfinite(rounded)) rounded = value;  // beyond the range once multiplied by 100
  // Any finite extended value in fixed notation, whatever the C locale's decimal point.
  std::string text(5000, '\0');
  const auto result =
      std::to_chars(text.data(), text.data() + text.size(), rounded, std::chars_format::fixed, 2);
  // A failed conversion gives "0.00" with a dot, whatever the locale.
  if (result.ec != std::errc()) return QString::fromLatin1("0.00");
  text.resize(static_cast<size_t>(result.ptr - text.data()));
  // 1234.5 gives "1234.50", then "1234,50" where the separator is a comma.
  return QString::fromStdString(text).replace(u'.', decimalSeparator);
}

StatusOr<long double> NumberEdit::Read(const QString& text) const {
  QString plain = text;
  // In a locale whose group separator is a comma, "1,234.5" reads as 1234.5.
  if (!groupSeparator_.isEmpty()) plain.remove(groupSeparator_);
  if (plain.isEmpty()) return 0.0L;
  const std::optional<Extended> number =
      TryStrToFloat(plain.toStdString(), decimalSeparator_.toStdString());
  if (!number) return Status::InvalidSetting(ConvertMessage(text.toStdString()));
  return static_cast<long double>(*number);
}

void NumberEdit::ReadText(const QString& text) {
  // Ignores the textChanged raised by its own restoring setText below.
  if (restoring_) return;
  const StatusOr<long double> number = Read(text);
  if (number.ok()) {
    value_ = *number;
    lastNumberText_ = text;
    return;
  }
  // The message ends at its first NUL byte (pasted text may hold one), as every message of the
  // exception display does (ExceptionMessage shows what()).
  const QString message = QString::fromUtf8(number.status().message().c_str());
  // Put right once the line edit has finished the change that brought the text.
  QTimer::singleShot(0, this, [this, text, message] {
    // A later edit has already replaced the bad text, so there is nothing to put back.
    if (QLineEdit::text() != text) return;
    restoring_ = true;
    setText(lastNumberText_);
    restoring_ = false;
    Application::ShowError(message);
  });
}

void NumberEdit::keyPressEvent(QKeyEvent* event) {
  const QString typed = event->text();
  const bool shortcut =
      event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  const bool digit = typed.size() == 1 && typed[0] >= u'0' && typed[0] <= u'9';
  // Any other printable character is swallowed, and a decimal separator is swallowed when the text
  // left after removing the selection already has one.
  if (!shortcut && typed.size() == 1 && typed[0].isPrint() && !digit) {
    QString kept = text();
    if (hasSelectedText()) kept.remove(selectionStart(), selectedText().size());
    if (typed != decimalSeparator_ || kept.contains(decimalSeparator_)) {
      event->accept();
      return;
    }
  }
  QLineEdit::keyPressEvent(event);
}

void NumberEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // Popup and window switches keep the typed text. Other focus losses show value_ rounded to two
  // decimals, and that text passes back through ReadText, so typing 3.14159 leaves value_ at 3.14.
  if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason) {
    return;
  }
  SetValue(value_);
}

}  // namespace pelmora
