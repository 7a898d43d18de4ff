/*
 * Implements the modal dialogs: message and exception boxes, a colour picker and a save-picture
 * file dialog, each parented to the active window. ModalDialogs returns std::nullopt when the user
 * cancels. ColourDialog keeps a colour and replaces it only when its Dialogs object returns a
 * choice.
 */
#include "ui/dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>

#include "window_run/generation_run.h"

namespace pelmora {

namespace {

void ShowBox(QMessageBox::Icon icon, const QString& text) {
  // With no active window, QApplication::activeWindow() is null and the box opens as a top-level
  // window.
  QMessageBox box(icon, QString::fromUtf8(kApplicationTitle), text, QMessageBox::Ok,
                  QApplication::activeWindow());
  box.exec();
}

}  // namespace

void ModalDialogs::ShowMessage(const QString& text) {
  ShowBox(QMessageBox::NoIcon, text);
}

void ModalDialogs::ShowException(const QString& message) {
  ShowBox(QMessageBox::Critical, message);
}

std::optional<Colour> ModalDialogs::PickColour(Colour initial) {
  const QColor chosen = QColorDialog::getColor(
      QColor(RedOf(initial), GreenOf(initial), BlueOf(initial)), QApplication::activeWindow());
  if (!chosen.isValid()) return std::nullopt;
  // Packs red in the low byte, green in the next, blue above: red 0x12, green 0x34, blue 0x56
  // gives 0x563412.
  return static_cast<Colour>(chosen.red()) | static_cast<Colour>(chosen.green()) << 8 |
         static_cast<Colour>(chosen.blue()) << 16;
}

std::optional<QString> ModalDialogs::AskPictureFileName(const QString& suggested) {
  QFileDialog dialog(QApplication::activeWindow(), QStringLiteral("Save Picture"), suggested,
                     QStringLiteral("PNG picture (*.png);;SVG picture (*.svg)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // A name typed without an extension takes the one of the chosen kind, before the dialog asks
  // whether to replace a file, so it asks about the file that will be written.
  dialog.setDefaultSuffix(QStringLiteral("png"));
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& f) {
    // Only a filter naming "*.svg" switches the suffix; any other filter gives png.
    dialog.setDefaultSuffix(f.contains(QStringLiteral("*.svg")) ? QStringLiteral("svg")
                                                                 : QStringLiteral("png"));
  });
  // A cancelled dialog or an empty selection gives std::nullopt.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

ColourDialog::ColourDialog(Colour colour, Dialogs& dialogs, QObject* parent)
    : QObject(parent), colour_(colour), dialogs_(dialogs) {}

bool ColourDialog::Execute() {
  const std::optional<Colour> chosen = dialogs_.PickColour(colour_);
  // On cancel colour_ keeps its old value.
  if (!chosen) return false;
  colour_ = *chosen;
  return true;
}

}  // namespace pelmora
