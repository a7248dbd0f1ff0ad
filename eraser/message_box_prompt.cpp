/*
 * Shows the uninstaller's questions and messages as Qt message boxes; each call blocks until the
 * user closes its box.
 */
#include "eraser/message_box_prompt.h"

#include <QMessageBox>
#include <QString>

namespace drelm::eraser {

bool TMessageBoxPrompt::Confirm(const std::string& text, const std::string& caption) {
  // No is the default button, and any answer other than Yes returns false.
  return QMessageBox::question(nullptr, QString::fromStdString(caption), QString::fromStdString(text),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void TMessageBoxPrompt::ShowError(const std::string& text, const std::string& caption) {
  // The critical icon tells errors apart from ShowInformation's boxes.
  QMessageBox::critical(nullptr, QString::fromStdString(caption), QString::fromStdString(text));
}

void TMessageBoxPrompt::ShowInformation(const std::string& text, const std::string& caption) {
  QMessageBox::information(nullptr, QString::fromStdString(caption), QString::fromStdString(text));
}

}  // namespace drelm::eraser
