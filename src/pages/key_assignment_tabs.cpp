// The tabs of "function_switch_tablayout": one per function category, each with the controls
// of its category (built once; their texts are set by retranslate).

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>

#include "pages/key_assignment_section.h"

namespace zr::pages {
namespace {

// The object name lets the section's control names find the box. The width of 150 is only a floor:
// the direction and play boxes set their own (110, 220).
QComboBox* combo(const char* name, QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setMinimumWidth(150);
  return box;
}

// The validator, owned by the edit and so deleted with it, accepts as finished input only whole
// numbers from 0 to max. For example, max 15 allows 0-15 for delay and speed. A fixed width of 64
// with right alignment suits such short numbers.
QLineEdit* numberEdit(const char* name, int max, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setValidator(new QIntValidator(0, max, edit));
  edit->setFixedWidth(64);
  edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return edit;
}
}  // namespace

// Inserts one page per category into tabs_ at the index given by the category's value.
// insertWidget appends when that index is past the end, so a category's number picks its page only
// while the pages go in value order, as they do below. tabs_ must already exist. Every field title
// starts empty and is kept in titles_ with its text function, for retranslate to fill.
void KeyAssignmentSection::buildTabs() {
  // No margins, so a tab's controls line up with the rest of the panel. The QWidget and layout are
  // owned through tabs_, which receives the page.
  auto page = [this](KeyCategory category) {
    auto* widget = new QWidget(tabs_);
    auto* grid = new QGridLayout(widget);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    tabs_->insertWidget(static_cast<int>(category), widget);
    return grid;
  };
  // Only creates and records the label. The caller places it in the grid, and its text arrives
  // later through the stored function.
  auto title = [this](QWidget* parent, std::function<QString()> text) {
    auto* label = new QLabel(parent);
    titles_.emplace_back(label, std::move(text));
    return label;
  };
  // The keyboard's page is wide and low: a tab's second row goes to the right of its first.
  const bool wide = keyboard();
  // The row for a tab's second group: 0 on the keyboard (same row, further right) or 1 on the
  // mouse (the row below).
  const int second = wide ? 0 : 1;
  // rowCount() is the number of rows in use, so the stretch lands on the first empty row and
  // column. This packs the controls at the top left instead of spreading them over the tab.
  auto finish = [](QGridLayout* grid, int columns) {
    grid->setColumnStretch(columns, 1);
    grid->setRowStretch(grid->rowCount(), 1);
  };

  QGridLayout* grid = page(KeyCategory::Default);
  auto* defaultText = title(grid->parentWidget(), [] {
    //% "The key does what it does by default."
    return qtTrId("keyset_default_explain_text");
  });
  // A dynamic property that a style sheet can select on. The look itself is not set here.
  defaultText->setProperty("role", QStringLiteral("dim"));
  grid->addWidget(defaultText, 0, 0);
  finish(grid, 1);

  grid = page(KeyCategory::MouseButton);
  mouseButton_ = combo("keyset_mousekey_combo", grid->parentWidget());
  grid->addWidget(mouseButton_, 0, 0);
  finish(grid, 1);

  // Pointer and wheel movement: a direction and three numbers, two pairs a row.
  auto movement = [&](KeyCategory category, const char* directionName, const char* countName,
                      const char* delayName, const char* speedName, QComboBox*& direction,
                      QLineEdit*& count, QLineEdit*& delay, QLineEdit*& speed) {
    QGridLayout* g = page(category);
    QWidget* parentWidget = g->parentWidget();
    // Keyboard: direction and steps fill columns 0-3 of row 0, delay and speed fill columns 4-7,
    // and the stretch goes to column 8. Mouse: the second pair takes columns 0-3 of row 1, and the
    // stretch goes to column 4.
    const int secondColumn = wide ? 4 : 0;
    direction = combo(directionName, parentWidget);
    direction->setMinimumWidth(110);
    count = numberEdit(countName, category == KeyCategory::WheelMove ? 128 : 127, parentWidget);
    delay = numberEdit(delayName, 15, parentWidget);
    speed = numberEdit(speedName, 15, parentWidget);
    g->addWidget(title(parentWidget,
                       [] {
                         //% "Direction"
                         return qtTrId("keyset_direction_text");
                       }),
                 0, 0);
    g->addWidget(direction, 0, 1);
    g->addWidget(title(parentWidget,
                       [] {
                         //% "Steps"
                         return qtTrId("keyset_count_text");
                       }),
                 0, 2);
    g->addWidget(count, 0, 3);
    g->addWidget(title(parentWidget,
                       [] {
                         //% "Delay (0-15)"
                         return qtTrId("keyset_delay_text");
                       }),
                 second, secondColumn);
    g->addWidget(delay, second, secondColumn + 1, Qt::AlignLeft);
    g->addWidget(title(parentWidget,
                       [] {
                         //% "Speed (0-15)"
                         return qtTrId("keyset_speed_text");
                       }),
                 second, secondColumn + 2);
    g->addWidget(speed, second, secondColumn + 3);
    finish(g, secondColumn + 4);
  };
  // The lambda writes the new widgets through its reference parameters. After these two calls, the
  // pointer and wheel member pointers refer to their tab's controls.
  movement(KeyCategory::PointerMove, "keyset_mouseswing_combo", "keyset_mouseswing_num_edit",
           "keyset_mouseswing_delay_edit", "keyset_mouseswing_speed_edit", pointerDirection_,
           pointerCount_, pointerDelay_, pointerSpeed_);
  movement(KeyCategory::WheelMove, "keyset_mousewheel_combo", "keyset_mousewheel_num_edit",
           "keyset_mousewheel_delay_edit", "keyset_mousewheel_speed_edit", wheelDirection_,
           wheelCount_, wheelDelay_, wheelSpeed_);

  grid = page(KeyCategory::DpiStep);
  dpi_ = combo("keyset_mousedpi_combo", grid->parentWidget());
  grid->addWidget(dpi_, 0, 0);
  finish(grid, 1);

  grid = page(KeyCategory::Fire);
  // Both fire numbers accept 0-255. The two pairs share row 0 on either kind of device, so
  // `second` is not used here and the stretch is column 4.
  fireInterval_ = numberEdit("keyset_mousefire_interval_edit", 255, grid->parentWidget());
  fireCount_ = numberEdit("keyset_mousefire_num_edit", 255, grid->parentWidget());
  grid->addWidget(title(grid->parentWidget(),
                        [] {
                          //% "Interval"
                          return qtTrId("keyset_fire_interval_text");
                        }),
                  0, 0);
  grid->addWidget(fireInterval_, 0, 1);
  grid->addWidget(title(grid->parentWidget(),
                        [] {
                          //% "Clicks"
                          return qtTrId("keyset_fire_count_text");
                        }),
                  0, 2);
  grid->addWidget(fireCount_, 0, 3);
  finish(grid, 4);

  grid = page(KeyCategory::KeyboardKey);
  // Not a numberEdit: this field shows a key's name, so it has no validator.
  keyText_ = new QLineEdit(grid->parentWidget());
  keyText_->setObjectName(QStringLiteral("keyset_keyboard_text_edit"));
  // Filled by pressing the key itself, never typed.
  keyText_->setReadOnly(true);
  keyText_->setMinimumWidth(180);
  // Parented to the section because QButtonGroup is not a widget. It keeps the options exclusive,
  // so at most one modifier is checked.
  modifierGroup_ = new QButtonGroup(this);
  // Created without a parent; the grid adopts it at the addLayout call below.
  auto* modifierRow = new QHBoxLayout;
  modifierRow->setSpacing(12);
  for (int i = 0; i < kModifierOptionCount; ++i) {
    auto* option = new QRadioButton(grid->parentWidget());
    option->setObjectName(QStringLiteral("key_ComBox_check_%1").arg(i));
    // The group id equals the index into modifiers_. An id coming from the group therefore names
    // both the modifier option and its radio button.
    modifierGroup_->addButton(option, i);
    modifiers_[static_cast<std::size_t>(i)] = option;
    modifierRow->addWidget(option);
  }
  modifierRow->addStretch(1);
  grid->addWidget(title(grid->parentWidget(),
                        [] {
                          //% "Key"
                          return qtTrId("keyset_key_field_text");
                        }),
                  0, 0);
  grid->addWidget(keyText_, 0, 1);
  // Keyboard: the modifiers sit in row 0 at columns 2-3, with the stretch at column 4. Mouse: they
  // sit in row 1 at columns 0-1, with the stretch at column 2.
  grid->addWidget(title(grid->parentWidget(),
                        [] {
                          //% "With"
                          return qtTrId("keyset_modifier_text");
                        }),
                  second, wide ? 2 : 0);
  grid->addLayout(modifierRow, second, wide ? 3 : 1);
  finish(grid, wide ? 4 : 2);

  grid = page(KeyCategory::Media);
  media_ = combo("keyset_media_combo", grid->parentWidget());
  grid->addWidget(media_, 0, 0);
  finish(grid, 1);

  grid = page(KeyCategory::System);
  system_ = combo("keyset_system_combo", grid->parentWidget());
  grid->addWidget(system_, 0, 0);
  finish(grid, 1);

  grid = page(KeyCategory::Macro);
  macro_ = combo("keyset_macro_combo", grid->parentWidget());
  macroMode_ = combo("keyset_macro_over_combo", grid->parentWidget());
  macroMode_->setMinimumWidth(220);
  // A container widget, so the "Times" title and its count are shown and hidden together as one
  // grid cell.
  repeatLayout_ = new QWidget(grid->parentWidget());
  repeatLayout_->setObjectName(QStringLiteral("keyset_macro_cycle_layout"));
  repeat_ = numberEdit("keyset_macro_cycle_edit", 255, repeatLayout_);
  auto* repeatRow = new QHBoxLayout(repeatLayout_);
  repeatRow->setContentsMargins(0, 0, 0, 0);
  repeatRow->setSpacing(8);
  repeatRow->addWidget(title(repeatLayout_, [] {
    //% "Times"
    return qtTrId("keyset_macro_times_text");
  }));
  repeatRow->addWidget(repeat_);
  repeatRow->addStretch(1);
  grid->addWidget(title(grid->parentWidget(),
                        [] {
                          //% "Macro"
                          return qtTrId("keyset_macro_field_text");
                        }),
                  0, 0);
  grid->addWidget(macro_, 0, 1);
  grid->addWidget(title(grid->parentWidget(),
                        [] {
                          //% "Play"
                          return qtTrId("keyset_macro_mode_text");
                        }),
                  second, wide ? 2 : 0);
  grid->addWidget(macroMode_, second, wide ? 3 : 1);
  grid->addWidget(repeatLayout_, second, wide ? 4 : 2);
  // Starts hidden; a hidden widget takes no space in the grid until it is shown.
  repeatLayout_->hide();
  // Keyboard: row 0 uses columns 0-4, so the stretch is column 5. Mouse: row 1 uses columns 0-2,
  // so the stretch is column 3.
  finish(grid, wide ? 5 : 3);

  grid = page(KeyCategory::GunKey);
  gunKey_ = combo("keyset_gunkey_combo", grid->parentWidget());
  grid->addWidget(gunKey_, 0, 0);
  finish(grid, 1);

  grid = page(KeyCategory::Combination);
  combination_ = combo("keyset_combokey_combo", grid->parentWidget());
  grid->addWidget(combination_, 0, 0);
  finish(grid, 1);
}

}  // namespace zr::pages
