/*
 * Builds the modal settings dialog: language choice, two switches, a games page and an update
 * check shown as a list of rows. The check runs on a std::jthread and reports through the relay.
 * Its signals arrive queued and carry a generation number, and each handler drops reports from a
 * generation other than the current one, so an earlier check cannot change a newer list. A stacked
 * widget shows the list (0), the confirmation of ticked items (1) or the games section (2). After
 * each change, refreshStatus and refreshButtons recompute what is shown from checking_, status_,
 * the counters and the current page.
 */
#include "shell/settings_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStringList>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "controls/circle_progress.h"
#include "core/profiles/data_folders.h"
#include "core/util/log.h"
#include "shell/dialog_frame.h"
#include "shell/dialog_style.h"
#include "shell/games_section.h"
#include "shell/language.h"
#include "shell/shell_palette.h"
#include "shell/update_check_relay.h"
#include "shell/update_list_row.h"
#include "shell/update_text_ids.h"

namespace zr::shell {

using update::CheckStatus;
using update::UpdateAction;
using update::UpdateItemState;

// The round mark beside the status once a check has ended ("update_status_image"): a tick when
// everything is up to date, an arrow when updates are available, an exclamation mark when
// nothing could be checked. Drawn, so it is sharp at any scale.
class StatusMark : public QWidget {
 public:
  explicit StatusMark(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("update_status_image"));
    setFixedSize(40, 40);
  }
  void setStatus(CheckStatus status) {
    status_ = status;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Success colour for UpToDate, focus colour for HaveUpdate, and warning colour for every other
    // status, including the initial NoUpdateInfo.
    const QColor colour = status_ == CheckStatus::UpToDate     ? colours::success
                          : status_ == CheckStatus::HaveUpdate ? colours::focus
                                                               : colours::warning;
    // The 3 px inset keeps the 3 px pen inside the 40×40 widget.
    const QRectF ring = QRectF(rect()).adjusted(3, 3, -3, -3);
    p.setPen(QPen(colour, 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(ring);
    QPen pen(colour, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    const QPointF c = ring.center();
    if (status_ == CheckStatus::UpToDate) {
      // Points are offsets from the ring's centre, so the figure stays centred at any size.
      const QPointF tick[] = {c + QPointF(-7, 0), c + QPointF(-2, 5), c + QPointF(8, -5)};
      p.drawPolyline(tick, 3);
    } else if (status_ == CheckStatus::HaveUpdate) {
      p.drawLine(c + QPointF(0, 8), c + QPointF(0, -7));
      const QPointF head[] = {c + QPointF(-6, -1), c + QPointF(0, -7), c + QPointF(6, -1)};
      p.drawPolyline(head, 3);
    } else {
      // An exclamation mark: a stroke above the centre and a dot 8 px below it.
      p.drawLine(c + QPointF(0, -8), c + QPointF(0, 3));
      p.drawPoint(c + QPointF(0, 8));
    }
  }

 private:
  CheckStatus status_ = CheckStatus::NoUpdateInfo;
};

namespace {

QString fromStd(const std::string& text) {
  // The length comes from size(), so the whole string is read as UTF-8 rather than stopping at a
  // terminating NUL.
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString windowStyleSheet(const QString& w) {
  using namespace colours;
  // Every rule starts with "#" and w, so it applies only inside the widget with that object name.
  // %2 to %7 are palette colours.
  return dialogStyleSheet(w) +
         QStringLiteral(
             "#%1 QLabel[role=\"section\"] { color: %2; font-size: 9pt; font-weight: 600; }"
             "#%1 QLabel[role=\"header\"] { color: %2; font-size: 9pt; }"
             "#%1 QLabel[role=\"status\"] { font-size: 11pt; font-weight: 600; }"
             "#%1 QFrame[role=\"group\"] { background: %3; border: 1px solid %4;"
             "  border-radius: 6px; }"
             "#%1 QFrame#UpdateInfoListItemUI { background: %5; border: 1px solid %4;"
             "  border-radius: 6px; }"
             "#%1 QFrame#UpdateInfoListItemUI:hover { border-color: %2; }"
             "#%1 QWidget[role=\"plain\"], #%1 QStackedWidget, #%1 QScrollArea,"
             " #%1 QWidget#qt_scrollarea_viewport, #%1 QWidget#device_update_list_info,"
             " #%1 QWidget#update_status_image, #%1 QWidget#update_status_ring"
             " { background: transparent; border: none; }"
             "#%1 QCheckBox#check_name_select:disabled { color: %2; }"
             "#%1 QPushButton[role=\"primary\"]:disabled { background: %4; border-color: %4;"
             "  color: %7; }"
             "#%1 QProgressBar { background: %4; border: none; border-radius: 2px; }"
             "#%1 QProgressBar::chunk { background: %6; border-radius: 2px; }")
             .arg(w, dimText.name(), panel.name(), border.name(), raised.name(), focus.name(),
                  disabled.name());
}

QLabel* sectionHeading(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setProperty("role", QStringLiteral("section"));
  return label;
}

QLabel* columnHeader(QWidget* parent, int width) {
  auto* label = new QLabel(parent);
  label->setProperty("role", QStringLiteral("header"));
  // A width of 0 leaves the header free; buildLayout gives the state header a stretch so it takes
  // the remaining width.
  if (width > 0) {
    label->setFixedWidth(width);
  }
  return label;
}

}  // namespace

SettingsWindow::SettingsWindow(Language& language, ProductProvider products, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      language_(language),
      products_(std::move(products)),
      relay_(new UpdateCheckRelay(this)) {
  setModal(true);
  // A child window: closing it never ends the program, even when it is the last one shown.
  setAttribute(Qt::WA_QuitOnClose, false);
  // The built-in models are the default, and setModelEntries replaces them for the next check.
  const auto builtIn = hid::builtInModelRows();
  models_.assign(builtIn.begin(), builtIn.end());

  buildLayout();
  fillLanguages();

  // The relay's signals are emitted from the worker thread; queued connections run these handlers
  // on the window's thread.
  connect(relay_, &UpdateCheckRelay::statusReported, this, &SettingsWindow::onStatus,
          Qt::QueuedConnection);
  connect(relay_, &UpdateCheckRelay::itemReported, this, &SettingsWindow::onItem,
          Qt::QueuedConnection);
  connect(relay_, &UpdateCheckRelay::progressReported, this, &SettingsWindow::onProgress,
          Qt::QueuedConnection);
  connect(relay_, &UpdateCheckRelay::finished, this, &SettingsWindow::onFinished,
          Qt::QueuedConnection);
  connect(&language_, &Language::languageChanged, this, [this](int index) {
    // Follows a language change made elsewhere. The blocker stops the programmatic change from
    // emitting the combo's own signals.
    if (languageCombo_->currentIndex() != index) {
      const QSignalBlocker block(languageCombo_);
      languageCombo_->setCurrentIndex(index);
    }
  });

  // retranslate runs last because it writes into the widgets that buildLayout created.
  setFixedSize(kWidth, kHeight);
  retranslate();
}

SettingsWindow::~SettingsWindow() {
  // Joins the worker before members are destroyed, because the worker's lambda uses this object's
  // transport_ and relay_.
  stopCheck();
}

void SettingsWindow::buildLayout() {
  const DialogFrame frame = buildDialogFrame(*this, QStringLiteral("SetWnd"), 8);
  // The settings window's sheet extends the shared dialog look with its lists and fields.
  setStyleSheet(windowStyleSheet(objectName()));
  QFrame* panel = frame.panel;
  QVBoxLayout* layout = frame.layout;
  title_ = frame.title;
  close_ = frame.close;
  layout->addSpacing(8);

  // Language.
  languageHeading_ = sectionHeading(panel);
  layout->addWidget(languageHeading_);
  auto* languageRow = new QHBoxLayout;
  languageRow->setContentsMargins(0, 0, 8, 0);
  languageLabel_ = new QLabel(panel);
  languageCombo_ = new QComboBox(panel);
  languageCombo_->setObjectName(QStringLiteral("Language_combox_info"));
  languageCombo_->setMinimumWidth(200);
  languageLabel_->setBuddy(languageCombo_);
  languageRow->addWidget(languageLabel_);
  languageRow->addStretch(1);
  languageRow->addWidget(languageCombo_);
  layout->addLayout(languageRow);
  // Other lighting programs (the SDK server of the program).
  auto* sdkRow = new QHBoxLayout;
  sdkRow->setContentsMargins(0, 0, 8, 0);
  sdkLabel_ = new QLabel(panel);
  sdkSwitch_ = new QCheckBox(panel);
  sdkSwitch_->setObjectName(QStringLiteral("sdk_server_switch"));
  sdkLabel_->setBuddy(sdkSwitch_);
  // setSdkSwitch blocks the box's signals, so sdkSwitchToggled is emitted only for user changes;
  // the low-battery switch works the same way.
  connect(sdkSwitch_, &QCheckBox::toggled, this, &SettingsWindow::sdkSwitchToggled);
  sdkRow->addWidget(sdkLabel_, 1);
  sdkRow->addWidget(sdkSwitch_);
  layout->addLayout(sdkRow);
  // Desktop notices when a device's battery runs low.
  auto* lowBatteryRow = new QHBoxLayout;
  lowBatteryRow->setContentsMargins(0, 0, 8, 0);
  lowBatteryLabel_ = new QLabel(panel);
  lowBatterySwitch_ = new QCheckBox(panel);
  lowBatterySwitch_->setObjectName(QStringLiteral("low_battery_switch"));
  // Checked until setLowBatterySwitch gives the stored choice.
  lowBatterySwitch_->setChecked(true);
  lowBatteryLabel_->setBuddy(lowBatterySwitch_);
  connect(lowBatterySwitch_, &QCheckBox::toggled, this, &SettingsWindow::lowBatterySwitchToggled);
  lowBatteryRow->addWidget(lowBatteryLabel_, 1);
  lowBatteryRow->addWidget(lowBatterySwitch_);
  layout->addLayout(lowBatteryRow);
  layout->addSpacing(8);

  // Games: profiles that follow the programs the user runs.
  gamesHeading_ = sectionHeading(panel);
  gamesHeading_->setObjectName(QStringLiteral("setwnd_games_heading"));
  layout->addWidget(gamesHeading_);
  auto* gamesRow = new QHBoxLayout;
  gamesRow->setContentsMargins(0, 0, 8, 0);
  gamesLabel_ = new QLabel(panel);
  gamesButton_ = new QPushButton(panel);
  gamesButton_->setObjectName(QStringLiteral("games_open_btn"));
  gamesButton_->setAutoDefault(false);
  gamesLabel_->setBuddy(gamesButton_);
  gamesRow->addWidget(gamesLabel_, 1);
  gamesRow->addWidget(gamesButton_);
  layout->addLayout(gamesRow);
  layout->addSpacing(8);

  // Updates: the status line, then the list or the confirmation page.
  updatesHeading_ = sectionHeading(panel);
  layout->addWidget(updatesHeading_);
  auto* statusRow = new QHBoxLayout;
  statusRow->setContentsMargins(0, 0, 8, 0);
  statusRow->setSpacing(12);
  ring_ = new controls::CircleProgress(panel);
  ring_->setObjectName(QStringLiteral("update_status_ring"));
  ring_->setFixedSize(40, 40);
  mark_ = new StatusMark(panel);
  auto* statusTexts = new QVBoxLayout;
  statusTexts->setSpacing(2);
  statusText_ = new QLabel(panel);
  statusText_->setObjectName(QStringLiteral("Update_Status_text"));
  statusText_->setProperty("role", QStringLiteral("status"));
  serverText_ = new QLabel(panel);
  serverText_->setObjectName(QStringLiteral("update_server_text"));
  serverText_->setProperty("role", QStringLiteral("dim"));
  serverText_->setTextFormat(Qt::PlainText);
  serverText_->setWordWrap(true);
  statusTexts->addWidget(statusText_);
  statusTexts->addWidget(serverText_);
  checkButton_ = new QPushButton(panel);
  checkButton_->setObjectName(QStringLiteral("update_check_btn"));
  checkButton_->setAutoDefault(false);
  statusRow->addWidget(ring_, 0, Qt::AlignVCenter);
  statusRow->addWidget(mark_, 0, Qt::AlignVCenter);
  statusRow->addLayout(statusTexts, 1);
  statusRow->addWidget(checkButton_, 0, Qt::AlignVCenter);
  layout->addLayout(statusRow);

  pages_ = new QStackedWidget(panel);
  pages_->setObjectName(QStringLiteral("get_update_tab_layout"));
  layout->addWidget(pages_, 1);

  // Page 0: the list with its column headers.
  auto* listPage = new QWidget(pages_);
  listPage->setProperty("role", QStringLiteral("plain"));
  auto* listPageLayout = new QVBoxLayout(listPage);
  listPageLayout->setContentsMargins(0, 0, 0, 0);
  listPageLayout->setSpacing(4);
  auto* headers = new QHBoxLayout;
  headers->setContentsMargins(13, 0, 13, 0);
  headers->setSpacing(8);
  nameHeader_ = columnHeader(listPage, kUpdateNameColumnWidth);
  installedHeader_ = columnHeader(listPage, kUpdateVersionColumnWidth);
  availableHeader_ = columnHeader(listPage, kUpdateVersionColumnWidth);
  stateHeader_ = columnHeader(listPage, 0);
  headers->addWidget(nameHeader_);
  headers->addWidget(installedHeader_);
  headers->addWidget(availableHeader_);
  headers->addWidget(stateHeader_, 1);
  listPageLayout->addLayout(headers);
  auto* scroll = new QScrollArea(listPage);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_ = new QWidget(scroll);
  list_->setObjectName(QStringLiteral("device_update_list_info"));
  listLayout_ = new QVBoxLayout(list_);
  listLayout_->setContentsMargins(0, 0, 0, 0);
  listLayout_->setSpacing(8);
  emptyText_ = new QLabel(list_);
  emptyText_->setProperty("role", QStringLiteral("dim"));
  emptyText_->setAlignment(Qt::AlignCenter);
  // Rows are later inserted before this label, so the list reads: the rows, then the empty text,
  // then the stretch.
  listLayout_->addWidget(emptyText_);
  listLayout_->addStretch(1);
  scroll->setWidget(list_);
  listPageLayout->addWidget(scroll, 1);
  pages_->addWidget(listPage);

  // Page 1: what confirming does.
  auto* confirmPage = new QFrame(pages_);
  confirmPage->setProperty("role", QStringLiteral("group"));
  auto* confirmLayout = new QVBoxLayout(confirmPage);
  confirmLayout->setContentsMargins(16, 16, 16, 16);
  confirmLayout->setSpacing(8);
  confirmTitle_ = new QLabel(confirmPage);
  confirmTitle_->setProperty("role", QStringLiteral("status"));
  confirmText_ = new QLabel(confirmPage);
  confirmText_->setObjectName(QStringLiteral("update_confirm_text"));
  confirmText_->setWordWrap(true);
  confirmText_->setProperty("role", QStringLiteral("dim"));
  confirmItems_ = new QLabel(confirmPage);
  confirmItems_->setObjectName(QStringLiteral("update_confirm_items"));
  confirmItems_->setTextFormat(Qt::PlainText);
  confirmItems_->setWordWrap(true);
  auto* confirmButtons = new QHBoxLayout;
  confirmButtons->setSpacing(8);
  confirmButtons->addStretch(1);
  confirmBack_ = new QPushButton(confirmPage);
  confirmBack_->setObjectName(QStringLiteral("update_cancel_btn"));
  confirmBack_->setAutoDefault(false);
  confirmOk_ = new QPushButton(confirmPage);
  confirmOk_->setObjectName(QStringLiteral("update_OK_btn"));
  confirmOk_->setProperty("role", QStringLiteral("primary"));
  confirmOk_->setAutoDefault(false);
  confirmButtons->addWidget(confirmBack_);
  confirmButtons->addWidget(confirmOk_);
  confirmLayout->addWidget(confirmTitle_);
  confirmLayout->addWidget(confirmText_);
  confirmLayout->addSpacing(8);
  confirmLayout->addWidget(confirmItems_);
  confirmLayout->addStretch(1);
  confirmLayout->addLayout(confirmButtons);
  pages_->addWidget(confirmPage);

  // Page 2: the games.
  games_ = new GamesSection(pages_);
  pages_->addWidget(games_);
  connect(gamesButton_, &QPushButton::clicked, this, &SettingsWindow::showGames);
  // Leaving the games page always returns to the list.
  connect(games_, &GamesSection::backRequested, this, [this] {
    pages_->setCurrentIndex(0);
    refreshButtons();
  });
  connect(games_, &GamesSection::rulesChanged, this, &SettingsWindow::rulesChanged);

  // Bottom buttons.
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(0, 8, 8, 0);
  buttons->setSpacing(8);
  buttons->addStretch(1);
  laterButton_ = new QPushButton(panel);
  laterButton_->setObjectName(QStringLiteral("laterbtn"));
  laterButton_->setAutoDefault(false);
  updateButton_ = new QPushButton(panel);
  updateButton_->setObjectName(QStringLiteral("update_fw_and_ap"));
  updateButton_->setProperty("role", QStringLiteral("primary"));
  updateButton_->setAutoDefault(false);
  buttons->addWidget(laterButton_);
  buttons->addWidget(updateButton_);
  layout->addLayout(buttons);

  connect(close_, &QToolButton::clicked, this, &QDialog::reject);
  connect(laterButton_, &QPushButton::clicked, this, &QDialog::reject);
  // While a check runs the button stops it (the rows not yet asked are not sent); the worker
  // notices within about a second and its summary arrives as usual, so nothing here waits.
  connect(checkButton_, &QPushButton::clicked, this, [this] {
    if (checking_) {
      worker_.request_stop();
    } else {
      startCheck();
    }
  });
  // activated is emitted only for a user's choice, not for setCurrentIndex.
  connect(languageCombo_, &QComboBox::activated, this, [this](int index) {
    // A language whose texts cannot be loaded leaves the list on the language in force.
    if (!language_.apply(index) && index != language_.appliedIndex()) {
      const QSignalBlocker block(languageCombo_);
      languageCombo_->setCurrentIndex(language_.appliedIndex());
    }
  });
  connect(updateButton_, &QPushButton::clicked, this, [this] {
    // The summary is filled from the ticks at the moment of the click, before the page is shown.
    fillConfirmation();
    pages_->setCurrentIndex(1);
    refreshButtons();
    confirmOk_->setFocus();
  });
  connect(confirmBack_, &QPushButton::clicked, this, [this] {
    pages_->setCurrentIndex(0);
    refreshButtons();
  });
  connect(confirmOk_, &QPushButton::clicked, this, &SettingsWindow::confirmUpdates);

  // Initial Tab order; startCheck extends it with the row tick boxes and the bottom buttons.
  setTabOrder(languageCombo_, sdkSwitch_);
  setTabOrder(sdkSwitch_, lowBatterySwitch_);
  setTabOrder(lowBatterySwitch_, checkButton_);
  languageCombo_->setFocus();
}

void SettingsWindow::showGames() {
  // Reloaded on each opening, so the page shows the current rules.
  games_->reload();
  pages_->setCurrentIndex(2);
  refreshButtons();
}

void SettingsWindow::setRulesFollowedElsewhere(const QString& holder) {
  games_->setFollowedElsewhere(holder);
}

void SettingsWindow::setModelEntries(std::vector<hid::ModelEntry> entries) {
  models_ = std::move(entries);
}

void SettingsWindow::fillLanguages() {
  // The blocker stops clear() and addItem from emitting the combo's signals while the list is
  // rebuilt.
  const QSignalBlocker block(languageCombo_);
  languageCombo_->clear();
  for (const auto& entry : language_.languages()) {
    languageCombo_->addItem(qtTrId(entry.textKey.c_str()));
  }
  languageCombo_->setCurrentIndex(language_.appliedIndex());
}

bool SettingsWindow::startCheck() {
  if (checking_) {
    return false;
  }
  // A check that has already finished still leaves a joinable thread; this joins it, and once
  // joined, assigning worker_ below does not wait.
  stopCheck();
  // The configuration is read again for each check, so a changed server takes effect on "Check
  // again".
  config_ = update::loadUpdateServerConfig();
  for (const std::string& problem : config_.problems) {
    log::warning("update settings: " + problem + " (ignored)");
  }
  // An empty products_ function counts as no attached products.
  const std::vector<update::UpdateRow> rows = update::buildUpdateRows(
      models_, products_ ? products_() : std::vector<update::AttachedProduct>{});

  clearRows();
  for (const update::UpdateRow& row : rows) {
    auto* line = new UpdateListRow(update::checkingItem(row), list_);
    // Inserting at the current row count keeps rows in list order, above the empty text.
    listLayout_->insertWidget(static_cast<int>(rows_.size()), line);
    connect(line, &UpdateListRow::tickChanged, this, &SettingsWindow::refreshButtons);
    rows_.push_back(line);
  }
  // Tab reaches the tick boxes in list order, then the buttons below.
  QWidget* previous = checkButton_;
  for (UpdateListRow* line : rows_) {
    setTabOrder(previous, line->tickBox());
    previous = line->tickBox();
  }
  setTabOrder(previous, laterButton_);
  setTabOrder(laterButton_, updateButton_);
  setTabOrder(updateButton_, close_);

  update::CheckOptions options;
  options.baseUrl = config_.baseUrl;
  options.caFile = config_.caFile;
  options.dataFolder = profiles::userDataRoot();

  // Reports already queued by an earlier worker carry the old number, and the handlers drop them.
  ++generation_;
  relay_->setGeneration(generation_);
  answered_ = 0;
  unchecked_ = 0;
  checking_ = true;
  status_ = CheckStatus::Checking;
  pages_->setCurrentIndex(0);
  const int generation = generation_;
  // rows and options are copied into the thread; the generation is captured so the final summary
  // is tagged with this check's number even if a newer check starts.
  worker_ = std::jthread([this, rows, options, generation](std::stop_token stop) {
    const update::CheckSummary summary =
        update::runUpdateCheck(transport_, rows, options, relay_, stop);
    relay_->finish(generation, summary);
  });
  refreshStatus();
  refreshButtons();
  return true;
}

void SettingsWindow::stopCheck() {
  if (worker_.joinable()) {
    // The transfer notices the stop within about a second; the rows still waiting are not sent.
    worker_.request_stop();
    // Blocks until the worker returns.
    worker_.join();
  }
}

bool SettingsWindow::transferRunning() const {
  for (const UpdateListRow* row : rows_) {
    // A row in any download or install state keeps the window open.
    switch (row->item().state) {
      case UpdateItemState::DownloadWait:
      case UpdateItemState::Downloading:
      case UpdateItemState::Downloaded:
      case UpdateItemState::Updating:
        return true;
      default:
        break;
    }
  }
  return false;
}

void SettingsWindow::done(int result) {
  // reject() ends here too, so the Close buttons and Escape have no effect while a transfer runs.
  if (transferRunning()) {
    return;
  }
  // The worker is joined before the dialog closes.
  stopCheck();
  QDialog::done(result);
}

void SettingsWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only the first showing starts a check; later showings keep the last results.
  if (!started_) {
    started_ = true;
    startCheck();
  }
}

void SettingsWindow::clearRows() {
  for (UpdateListRow* row : rows_) {
    // Deleting a widget also removes it from listLayout_.
    delete row;
  }
  rows_.clear();
}

void SettingsWindow::onStatus(int generation, int status) {
  if (generation != generation_) {
    return;
  }
  status_ = static_cast<CheckStatus>(status);
  refreshStatus();
}

void SettingsWindow::onItem(int generation, int index, const update::UpdateItem& item) {
  if (generation != generation_ || index < 0 || index >= static_cast<int>(rows_.size())) {
    return;
  }
  const bool wasWaiting =
      rows_[static_cast<std::size_t>(index)]->item().state == UpdateItemState::Checking;
  rows_[static_cast<std::size_t>(index)]->setItem(item);
  if (wasWaiting && item.state != UpdateItemState::Checking) {
    ++answered_;
    refreshStatus();
  }
}

void SettingsWindow::onProgress(int generation, int index, qint64 received, qint64 expected) {
  if (generation == generation_ && index >= 0 && index < static_cast<int>(rows_.size())) {
    rows_[static_cast<std::size_t>(index)]->setProgress(received, expected);
  }
}

void SettingsWindow::onFinished(int generation, const update::CheckSummary& summary) {
  if (generation != generation_) {
    return;
  }
  // Items are copied by index, up to the shorter of the two lists.
  for (std::size_t i = 0; i < summary.items.size() && i < rows_.size(); ++i) {
    rows_[i]->setItem(summary.items[i]);
    // Every item that can be updated starts out ticked.
    rows_[i]->setTicked(summary.items[i].canUpdate());
  }
  checking_ = false;
  status_ = summary.status;
  unchecked_ = static_cast<int>(summary.failedItems);
  lastCheckDate_ = summary.lastCheckDate;
  // The ring becomes full even when some rows were never reported on.
  answered_ = static_cast<int>(rows_.size());
  if (!summary.dateWriteError.empty()) {
    log::warning("the date of the update check was not stored: " + summary.dateWriteError);
  }
  refreshStatus();
  refreshButtons();
  emit checkFinished();
}

void SettingsWindow::fillConfirmation() {
  QStringList lines;
  for (const UpdateListRow* row : rows_) {
    if (!row->isTicked()) {
      continue;
    }
    const update::UpdateItem& item = row->item();
    QString what = updateItemKindText(item);
    // The item's name follows its kind only when item.kind tests true.
    if (item.kind) {
      what += QStringLiteral(" ") + fromStd(item.name);
    }
    const QString where = item.action() == UpdateAction::FirmwareService
                              ? updateText("UpdateFirmwareServiceText")
                              : updateText("UpdateOpenPageText");
    // One line per ticked row: a bullet, the item, installed → new version, and in brackets where
    // the update happens.
    lines << QStringLiteral("\u2022  %1   %2 \u2192 %3   (%4)")
                 .arg(what, fromStd(item.currentVersionText), fromStd(item.newVersionText), where);
  }
  confirmItems_->setText(lines.join(QLatin1Char('\n')));
}

void SettingsWindow::confirmUpdates() {
  for (UpdateListRow* row : rows_) {
    if (!row->isTicked()) {
      continue;
    }
    const update::UpdateItem& item = row->item();
    switch (item.action()) {
      // Rows whose page cannot be opened are unticked, so they are left out of the next
      // confirmation.
      case UpdateAction::OpenPage: {
        // The core only hands over https pages; the browser fetches it, this program never does.
        const QUrl page(fromStd(item.pageUrl), QUrl::StrictMode);
        if (page.isValid() && page.scheme() == QLatin1String("https") &&
            QDesktopServices::openUrl(page)) {
          row->setHandoff(UpdateListRow::Handoff::PageOpened);
        } else {
          row->setTicked(false);
        }
        break;
      }
      case UpdateAction::FirmwareService:
        row->setHandoff(UpdateListRow::Handoff::FirmwareService);
        break;
      case UpdateAction::None:
        // An item with nothing to do is unticked.
        row->setTicked(false);
        break;
    }
  }
  pages_->setCurrentIndex(0);
  refreshButtons();
}

void SettingsWindow::refreshStatus() {
  const int total = static_cast<int>(rows_.size());
  // The rows are asked about one after the other, in list order.
  for (int i = 0; i < total; ++i) {
    // Because rows are answered in order, the row at index answered_ is the one in progress: with
    // answered_ = 2, the third row is highlighted.
    rows_[static_cast<std::size_t>(i)]->setActive(checking_ && i == answered_);
  }
  ring_->setVisible(checking_);
  // The minimum of 1 keeps the range from being 0..0 when the list is empty; the text then reads
  // "0/0".
  ring_->setRange(0, std::max(total, 1));
  ring_->setValue(answered_);
  ring_->setText(QStringLiteral("%1/%2").arg(answered_).arg(total));
  mark_->setStatus(status_);

  QString text = updateText(update::statusTextId(checking_ ? CheckStatus::Checking : status_));
  // When some items failed, the partial texts replace the status text. The date is appended only
  // to a full up-to-date result.
  if (!checking_ && unchecked_ > 0 && status_ == CheckStatus::UpToDate) {
    // Never "everything is up to date" while some items could not be asked about.
    //% "%1 of %2 items could not be checked; the others are up to date."
    text = qtTrId("update_partly_up_to_date_text").arg(unchecked_).arg(total);
  } else if (!checking_ && unchecked_ > 0 && status_ == CheckStatus::HaveUpdate) {
    //% "Updates are available. %1 of %2 items could not be checked."
    text = qtTrId("update_available_unchecked_text").arg(unchecked_).arg(total);
  } else if (!checking_ && status_ == CheckStatus::UpToDate && lastCheckDate_) {
    text += fromStd(*lastCheckDate_);
  }
  statusText_->setText(text);

  // With no server there is nothing to list: one line says so, in place of the status and the
  // list (whose every row would only repeat it).
  const bool noServer = config_.baseUrl.empty() && started_;
  statusText_->setVisible(!noServer);
  mark_->setVisible(!checking_ && !noServer);
  pages_->setVisible(!noServer);
  if (config_.baseUrl.empty()) {
    // The settings file's place, with the home folder written as "~" to keep the line short.
    QString path = QString::fromStdString(update::updateSettingsPath().string());
    const QString home = QDir::homePath();
    // A home folder of "/" would prefix every path, so it is skipped. Otherwise "$HOME/a/b" is
    // shown as "~/a/b".
    if (!home.isEmpty() && home != QLatin1String("/") && path.startsWith(home + QLatin1Char('/'))) {
      path = QStringLiteral("~") + path.mid(home.size());
    }
    //% "No update server is set; nothing is sent. Name one as \"server\" in %1"
    serverText_->setText(qtTrId("update_no_server_text").arg(path));
  } else {
    //% "Update server: %1"
    serverText_->setText(qtTrId("update_server_text").arg(fromStd(config_.baseUrl)));
  }
  //% "There is nothing to check."
  emptyText_->setText(qtTrId("update_empty_text"));
  // With no rows, the empty text shows only after the check has ended.
  emptyText_->setVisible(rows_.empty() && !checking_);
  // The list may have been hidden or shown: the buttons that act on it follow.
  refreshButtons();
}

void SettingsWindow::refreshButtons() {
  bool anyTicked = false;
  for (const UpdateListRow* row : rows_) {
    anyTicked = anyTicked || row->isTicked();
  }
  const bool onList = pages_->currentIndex() == 0;
  // Check and Stop act on the list, so the button is disabled on the other pages.
  checkButton_->setEnabled(onList);
  //% "Stop"
  const QString stop = qtTrId("update_stop_btn_text");
  //% "Check again"
  const QString check = qtTrId("update_check_btn_text");
  checkButton_->setText(checking_ ? stop : check);
  // isVisibleTo is false when refreshStatus hides the pages because no server is set.
  updateButton_->setEnabled(anyTicked && !checking_ && onList && pages_->isVisibleTo(this));
}

void SettingsWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) {
    retranslate();
  }
  QDialog::changeEvent(event);
}

void SettingsWindow::setSdkSwitch(bool on) {
  // Setting the stored value does not emit sdkSwitchToggled.
  const QSignalBlocker block(sdkSwitch_);
  sdkSwitch_->setChecked(on);
}

bool SettingsWindow::sdkSwitch() const {
  return sdkSwitch_->isChecked();
}

void SettingsWindow::setLowBatterySwitch(bool on) {
  const QSignalBlocker block(lowBatterySwitch_);
  lowBatterySwitch_->setChecked(on);
}

bool SettingsWindow::lowBatterySwitch() const {
  return lowBatterySwitch_->isChecked();
}

void SettingsWindow::retranslate() {
  //% "Settings"
  title_->setText(qtTrId("setwnd_title_text"));
  setWindowTitle(title_->text());
  //% "Close"
  close_->setAccessibleName(qtTrId("close_btn_text"));
  close_->setToolTip(close_->accessibleName());
  //% "LANGUAGE"
  languageHeading_->setText(qtTrId("setwnd_language_heading_text"));
  //% "Language of the program"
  languageLabel_->setText(qtTrId("setwnd_language_text"));
  //% "Let other lighting programs control the devices"
  sdkLabel_->setText(qtTrId("sdk_server_switch_text"));
  //% "Other programs on this computer reach the devices on 127.0.0.1:6742"
  sdkSwitch_->setToolTip(qtTrId("sdk_server_switch_tip"));
  // Screen readers get the label's text for the switch itself.
  sdkSwitch_->setAccessibleName(sdkLabel_->text());
  //% "Tell me when a device's battery runs low"
  lowBatteryLabel_->setText(qtTrId("low_battery_switch_text"));
  //% "A desktop notice below 15 % and again below 5 %"
  lowBatterySwitch_->setToolTip(qtTrId("low_battery_switch_tip"));
  lowBatterySwitch_->setAccessibleName(lowBatteryLabel_->text());
  const auto languages = language_.languages();
  // Bounded by both counts, in case the combo and the language list differ in length.
  for (int i = 0; i < languageCombo_->count() && i < static_cast<int>(languages.size()); ++i) {
    languageCombo_->setItemText(i, qtTrId(languages[static_cast<std::size_t>(i)].textKey.c_str()));
  }
  //% "GAMES"
  gamesHeading_->setText(qtTrId("setwnd_games_heading_text"));
  //% "Profiles that follow the programs you run"
  gamesLabel_->setText(qtTrId("setwnd_games_text"));
  //% "Games…"
  gamesButton_->setText(qtTrId("games_open_btn_text"));
  //% "UPDATES AND VERSIONS"
  updatesHeading_->setText(qtTrId("setwnd_updates_heading_text"));
  // Sets the check button's Stop or Check again text in the new language.
  refreshButtons();
  //% "Item"
  nameHeader_->setText(qtTrId("update_name_column_text"));
  //% "Installed"
  installedHeader_->setText(qtTrId("update_installed_column_text"));
  //% "Available"
  availableHeader_->setText(qtTrId("update_available_column_text"));
  //% "State"
  stateHeader_->setText(qtTrId("update_state_column_text"));
  //% "Update the ticked items?"
  confirmTitle_->setText(qtTrId("update_confirm_title_text"));
  //% "The application's download page opens in your browser; this program downloads and "
  //% "runs nothing. Firmware updates come through the desktop's firmware service."
  confirmText_->setText(qtTrId("update_confirm_text"));
  //% "Continue"
  confirmOk_->setText(qtTrId("update_ok_btn_text"));
  //% "Back"
  confirmBack_->setText(qtTrId("update_back_btn_text"));
  //% "Update ticked items"
  updateButton_->setText(qtTrId("update_fw_and_ap_text"));
  //% "Close"
  laterButton_->setText(qtTrId("close_btn_text"));
  // The status line, the up-to-date text with its date included, follows the language.
  refreshStatus();
}

}  // namespace zr::shell
