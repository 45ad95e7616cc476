/*
 * Ties a Qt translator to an object's lifetime, installing it only if an application exists and
 * the file loads.
 */
#include "ui/toolkit_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>

ToolkitTranslation::ToolkitTranslation(const QString& language)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (QCoreApplication::instance() && translator_.load(QStringLiteral("qtbase_") + language, folder))
        installed_ = QCoreApplication::installTranslator(&translator_);
}

ToolkitTranslation::~ToolkitTranslation()
{
    // The application may be destroyed before this object.
    if (installed_ && QCoreApplication::instance())
        QCoreApplication::removeTranslator(&translator_);
}
