#include "ui/accessible_controls.h"

#include <QtCore/QMetaObject>
#include <QtGui/QAccessible>
#include <QtWidgets/QAccessibleWidget>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>

#include "ui/focus_label.h"
#include "ui/form_combo_box.h"
#include "ui/skinned_button.h"

namespace tessal {

namespace {

// An action asked for over the accessibility bus is answered before it is done, as the
// toolkit's own buttons do: a press that closes the program or opens a modal window
// would otherwise leave the caller without its reply.
template <typename Widget>
void PressLater(Widget* w) {
  QMetaObject::invokeMethod(w, [w] { w->Press(); }, Qt::QueuedConnection);
}

class CommandAccessible final : public QAccessibleWidget {
 public:
  explicit CommandAccessible(Command* c) : QAccessibleWidget(c, QAccessible::Button) {}
  Command* Button() const { return static_cast<Command*>(widget()); }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && Button()->accessibleName().isEmpty()) return Button()->Caption();
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    if (!Button()->EnabledFlag()) {
      s.disabled = true;
      s.focusable = false;
    }
    s.defaultButton = Button()->IsDefault();
    return s;
  }
  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (Button()->EnabledFlag()) names.prepend(pressAction());
    return names;
  }
  void doAction(const QString& action) override {
    if (action == pressAction()) {
      PressLater(Button());
      return;
    }
    QAccessibleWidget::doAction(action);
  }
  QStringList keyBindingsForAction(const QString& action) const override {
    if (action == pressAction() && !Button()->AccessKey().isEmpty()) return {Button()->AccessKey()};
    return QAccessibleWidget::keyBindingsForAction(action);
  }
};

class FocusLabelAccessible final : public QAccessibleWidget {
 public:
  explicit FocusLabelAccessible(FocusLabel* l) : QAccessibleWidget(l, QAccessible::StaticText) {}
  FocusLabel* Label() const { return static_cast<FocusLabel*>(widget()); }

  // Asked each time: the form gives the label its part after making it.
  QAccessible::Role role() const override {
    switch (Label()->Role()) {
      case FocusLabel::Kind::Option: return QAccessible::RadioButton;
      case FocusLabel::Kind::Link: return QAccessible::Link;
      case FocusLabel::Kind::Plain: break;
    }
    return QAccessible::StaticText;
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && Label()->accessibleName().isEmpty()) return Label()->text();
    if (t == QAccessible::Value && Label()->Role() == FocusLabel::Kind::Link) return Label()->text();
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    if (Label()->Role() == FocusLabel::Kind::Option) {
      s.checkable = true;
      s.checked = Label()->Checked();
      // The group is one stop: every option can take the focus through the arrows.
      s.focusable = true;
    }
    if (Label()->Role() == FocusLabel::Kind::Link) s.linked = true;
    return s;
  }
  QStringList actionNames() const override {
    if (Label()->Role() == FocusLabel::Kind::Plain) return QAccessibleWidget::actionNames();
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& action) override {
    if (action == pressAction() && Label()->Role() != FocusLabel::Kind::Plain) {
      PressLater(Label());
      return;
    }
    QAccessibleWidget::doAction(action);
  }
};

// Qt's own combo box interface on Linux names an editable box by its text; this one
// takes the name the form gives it (its label), and the text is its value.
class RepeatBoxAccessible final : public QAccessibleWidget {
 public:
  explicit RepeatBoxAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}
  QComboBox* Box() const { return static_cast<QComboBox*>(widget()); }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return Box()->currentText();
    return QAccessibleWidget::text(t);
  }
  QStringList actionNames() const override {
    return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& action) override {
    if (action == showMenuAction()) {
      Box()->showPopup();
      return;
    }
    QAccessibleWidget::doAction(action);
  }
};

QAccessibleInterface* Factory(const QString&, QObject* object) {
  // A form shown as a dialog that is not a QDialog (Qt's own answer would be a filler).
  if (auto* w = qobject_cast<QWidget*>(object);
      w && w->isWindow() && w->windowType() == Qt::Dialog && !qobject_cast<QDialog*>(w))
    return new QAccessibleWidget(w, QAccessible::Dialog);
  if (auto* c = qobject_cast<Command*>(object)) return new CommandAccessible(c);
  if (auto* l = qobject_cast<FocusLabel*>(object)) return new FocusLabelAccessible(l);
  if (auto* b = qobject_cast<FormComboBox*>(object)) return new RepeatBoxAccessible(b);
  return nullptr;
}

}  // namespace

void InstallAccessibleControls() {
  static const bool installed = [] {
    QAccessible::installFactory(Factory);
    return true;
  }();
  (void)installed;
}

}  // namespace tessal
