// The toolkit's own texts follow the user's language, and are Japanese, as the dialog
// is, where the locale names none or one the toolkit has no translation for.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "ui/toolkit_translation.h"

namespace tessal {
namespace {

QString LookIn() { return QCoreApplication::translate("QFileDialog", "Look in:"); }

TEST(ToolkitTranslation, FollowsTheLocaleWithJapaneseByDefault) {
  const struct {
    const char* locale;
    const char* language;
  } cases[] = {{"C", "ja"}, {"ja_JP", "ja"}, {"de_DE", "de"}, {"en_US", "en"}, {"kl_GL", "ja"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    const ToolkitTranslation t{QLocale(QString::fromLatin1(c.locale))};
    EXPECT_EQ(t.Language(), QString::fromLatin1(c.language));
    if (t.Language() == QLatin1String("en"))
      EXPECT_EQ(LookIn(), QStringLiteral("Look in:"));
    else
      EXPECT_NE(LookIn(), QStringLiteral("Look in:"));
  }
  EXPECT_EQ(LookIn(), QStringLiteral("Look in:"));  // each one removed with its object
}

// The file chooser as the dialog opens it: its labels and buttons in Japanese.
TEST(ToolkitTranslation, FileChooserSpeaksJapanese) {
  const ToolkitTranslation t{QLocale::c()};
  ASSERT_EQ(t.Language(), QStringLiteral("ja"));
  QFileDialog chooser;
  chooser.setOption(QFileDialog::DontUseNativeDialog, true);
  chooser.setAcceptMode(QFileDialog::AcceptOpen);
  QStringList texts;
  for (const QLabel* l : chooser.findChildren<QLabel*>()) texts << l->text();
  for (const QPushButton* b : chooser.findChild<QDialogButtonBox*>()->findChildren<QPushButton*>())
    texts << b->text();
  ASSERT_FALSE(texts.isEmpty());
  for (const char* english : {"Look in:", "File &name:", "&Open", "Cancel", "Files of type:"})
    EXPECT_FALSE(texts.contains(QString::fromLatin1(english))) << english << " in " << texts.join('|').toStdString();
  bool japanese = false;
  for (const QString& s : texts)
    for (const QChar ch : s) japanese = japanese || (ch.unicode() >= 0x3040 && ch.unicode() <= 0x9FFF);
  EXPECT_TRUE(japanese) << texts.join('|').toStdString();
}

}  // namespace
}  // namespace tessal
