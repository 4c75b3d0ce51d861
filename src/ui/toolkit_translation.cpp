/*
 * Settles on one toolkit translation during construction, trying the locale's languages in turn
 * and then Japanese; the destructor takes it off the application again, so the object must outlive
 * the need for those texts.
 */
#include "ui/toolkit_translation.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLibraryInfo>
#include <QtCore/QTranslator>

namespace tessal {

namespace {

constexpr const char* kFallback = "ja";

}  // namespace

ToolkitTranslation::ToolkitTranslation(const QLocale& locale)
    : translator_(std::make_unique<QTranslator>()) {
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  // The user's languages in their order of preference; the first the toolkit speaks wins.
  for (const QString& name : locale.uiLanguages()) {
    const QLocale language(name);
    // QLocale also turns a name it cannot parse into C, so such names are passed over too.
    if (language.language() == QLocale::C) continue;
    if (language.language() == QLocale::English) {
      language_ = QStringLiteral("en");  // the toolkit's own texts
      return;
    }
    if (translator_->load(language, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
      language_ = translator_->language().section(QLatin1Char('_'), 0, 0);
      QCoreApplication::installTranslator(translator_.get());
      return;
    }
  }
  if (translator_->load(QStringLiteral("qtbase_") + QLatin1String(kFallback), folder)) {
    language_ = QString::fromLatin1(kFallback);
    QCoreApplication::installTranslator(translator_.get());
  }
}

ToolkitTranslation::~ToolkitTranslation() {
  // An empty translator means English or a failed load, where nothing was installed.
  if (QCoreApplication::instance() && !translator_->isEmpty())
    QCoreApplication::removeTranslator(translator_.get());
}

}  // namespace tessal
