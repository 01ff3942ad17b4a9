#pragma once
// One line of the settings window's update list ("UpdateInfoListItemUI"): a tick box carrying
// what the item is ("check_name_select"; the application or the product's kind, with the model
// name beside it), the installed version ("OldRev"), the newer version ("updateRev", empty unless
// there is one), the state text ("update_status_text", with the plain-words reason of a failure
// as its tool tip) and a thin transfer bar ("update_status_ing") while the item is being asked
// about. The tick box is enabled only for an item that can be updated.

#include <QFrame>

#include "core/update/update_item.h"

class QCheckBox;
class QLabel;
class QProgressBar;

namespace zr::shell {

// Column widths of the list, shared by its header row.
inline constexpr int kUpdateNameColumnWidth = 200;
inline constexpr int kUpdateVersionColumnWidth = 80;

class UpdateListRow : public QFrame {
  Q_OBJECT
 public:
  // What became of a ticked item once the user confirmed.
  enum class Handoff { None, PageOpened, FirmwareService };

  explicit UpdateListRow(const update::UpdateItem& item, QWidget* parent = nullptr);

  // Setting the item the row already shows changes nothing.
  void setItem(const update::UpdateItem& item);
  const update::UpdateItem& item() const { return item_; }
  void setProgress(qint64 received, qint64 expected);
  // Whether this item's query is the one on the wire now (the others wait their turn); only
  // that item shows the transfer bar.
  void setActive(bool active);
  void setHandoff(Handoff handoff);
  Handoff handoff() const { return handoff_; }

  bool isTicked() const;
  void setTicked(bool ticked);
  QCheckBox* tickBox() const { return tick_; }

  // Texts in the current language (called on a language change).
  void retranslate();

 signals:
  void tickChanged();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void refresh();

  update::UpdateItem item_;
  Handoff handoff_ = Handoff::None;
  bool active_ = false;
  QCheckBox* tick_;
  QLabel* model_;
  QLabel* oldRev_;
  QLabel* newRev_;
  QLabel* status_;
  QProgressBar* progress_;
};

// The words the list uses for the application or a product kind.
QString updateItemKindText(const update::UpdateItem& item);

}  // namespace zr::shell
