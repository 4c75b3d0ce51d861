#pragma once
// The toolkit's own texts (the file chooser's "Look in", "Open", "Cancel", message box
// buttons) in the user's language, from the toolkit's translations folder. The dialog
// itself is Japanese whatever the locale, so where the locale names no language (C,
// POSIX) or one the toolkit has no translation for, its texts are Japanese too.

#include <QtCore/QLocale>
#include <QtCore/QString>

#include <memory>

class QTranslator;

namespace tessal {

class ToolkitTranslation {
 public:
  // Installs the translation for `locale` on the running application.
  explicit ToolkitTranslation(const QLocale& locale = QLocale::system());
  ~ToolkitTranslation();
  ToolkitTranslation(const ToolkitTranslation&) = delete;
  ToolkitTranslation& operator=(const ToolkitTranslation&) = delete;

  // The language now in use ("ja", "de", ...); "en" for the toolkit's own English
  // texts, which need no file; empty when even the Japanese file could not be loaded.
  const QString& Language() const { return language_; }

 private:
  std::unique_ptr<QTranslator> translator_;
  QString language_;
};

}  // namespace tessal
