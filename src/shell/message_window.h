#pragma once
// The message window: a modal box with a title, a text and one or two buttons, used by every
// page for confirmations and notices.
//
//   showMessage(parent, "message_text_5", false)   text from a text id; OK only
//   showMessage(parent, "message_text_22", true)   OK and Cancel
//   showMessageText(parent, text, twoButtons)      an already formatted text
//   askToSave(parent, text)                        Save / Don't save / Cancel
// Each returns 1 when "confirm_btn" was pressed and 0 for "cancel_btn", "closebtn" or Escape;
// askToSave's "discard_btn" returns 2.
// Enter presses the confirm button. The window relabels itself on a language change, also
// while it is open.
//
// Controls (object names): "MessageTitle", "MessageText", "confirm_btn", "cancel_btn",
// "closebtn", "discard_btn" (askToSave only); the window itself is "msgwnd".

#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

namespace zr::shell {

class MessageWindow : public QDialog {
  Q_OBJECT
 public:
  // textId: a text id resolved with qtTrId (kept, so a language change relabels it);
  // with textIsId false, text is shown as it stands.
  MessageWindow(QWidget* parent, const QString& text, bool textIsId, bool twoButtons);

  // Overrides the title ("message_title_text" by default); again an id or plain text.
  void setTitle(const QString& title, bool titleIsId);
  // Makes the window a question before changes would be lost: the confirm button saves, the
  // "discard_btn" between the two drops the changes (result 2), cancel keeps everything.
  void makeSaveQuestion();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void retranslate();

  QLabel* title_ = nullptr;
  QLabel* text_ = nullptr;
  QPushButton* confirm_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* discard_ = nullptr;
  bool saveQuestion_ = false;
  QToolButton* close_ = nullptr;
  QString titleSource_;
  bool titleIsId_ = true;
  QString textSource_;
  bool textIsId_ = true;
};

int showMessage(QWidget* parent, const char* textId, bool twoButtons);

// Changes that are not saved would be lost: asks to save them, drop them or go back.
enum class SaveAnswer { Save, Discard, Cancel };
SaveAnswer askToSave(QWidget* parent, const QString& text);
int showMessageText(QWidget* parent, const QString& text, bool twoButtons);

// Test seam: while set, showMessage/showMessageText/askToSave call it instead of opening the
// window and return its answer (askToSave: 1 save, 2 discard, anything else cancel). text is the
// text id (textIsId true) or the formatted text. Pass an empty function to restore the window.
using MessageInterceptor = std::function<int(const QString& text, bool textIsId, bool twoButtons)>;
void setMessageInterceptor(MessageInterceptor interceptor);

}  // namespace zr::shell
