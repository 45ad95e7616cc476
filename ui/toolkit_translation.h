#pragma once
// The toolkit's own Chinese texts (standard buttons, file and font dialogs),
// from the translation files the distribution installs beside Qt. Installed
// for as long as the object lives.
#include <QString>
#include <QTranslator>

class ToolkitTranslation {
public:
    // Loads qtbase_<language>.qm from Qt's translations folder and installs
    // it on the running application; loaded() tells whether it was found.
    explicit ToolkitTranslation(const QString& language = QStringLiteral("zh_CN"));
    ~ToolkitTranslation();
    ToolkitTranslation(const ToolkitTranslation&) = delete;
    ToolkitTranslation& operator=(const ToolkitTranslation&) = delete;

    bool loaded() const { return installed_; }

private:
    QTranslator translator_;
    bool installed_ = false;
};
