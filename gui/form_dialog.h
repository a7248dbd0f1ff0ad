#pragma once
// A Qt dialog built from the elements of a logic form: pages become tabs,
// group boxes frames, a label beside the field after it, a check box or
// radio button beside the field that follows it, a "..." button at the end
// of its row, and the form's own buttons in a row at the bottom. A form with
// a caption bar element gets a gradient caption bar over all of it, showing
// the window's caption. Every widget carries its element's name as object
// name. Used for the connect, options and password dialogs. GUI thread only.
#include <QDialog>

#include "forms/form.h"
#include "gui/form_binder.h"
#include "settings/caption_colors.h"

class QGridLayout;
class QWidget;

namespace drelm::gui {

class TGradientCaption;

class TFormDialog : public QDialog, public forms::TFormView, public settings::TCaptionBarView {
 public:
  TFormDialog(forms::TForm& form, QWidget* parent);
  ~TFormDialog() override;

  void ElementChanged(const forms::TElement& element, forms::TElementProperty property) override;
  void RunModal() override;
  void EndModal() override;
  void SetFocus(const std::string& elementName) override;
  void SetCaptionColors(const settings::TCaptionColors& colors) override;
  // The caption bar, when the form has one.
  TGradientCaption* CaptionBar() const { return captionBar_; }

 private:
  void Fill(QWidget* container, QGridLayout* grid, const std::string& owner);
  QWidget* Make(const forms::TElement& element, QWidget* parent);

  forms::TForm& form_;
  TFormBinder binder_;
  TGradientCaption* captionBar_ = nullptr;
};

}  // namespace drelm::gui
