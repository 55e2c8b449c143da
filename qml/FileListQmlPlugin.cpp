// The QML module FileList: `import FileList` gives the type DirectoryModel,
// whose roles QML delegates read by name (name, fileUrl, size, ...).

#include "filelist/model/DirectoryModel.h"

#include <QQmlEngine>
#include <QQmlExtensionPlugin>

class FileListQmlPlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QQmlExtensionInterface_iid)
public:
    void registerTypes(const char *uri) override
    {
        // Version 1.0; "import FileList" without a version takes it too.
        qmlRegisterType<DirectoryModel>(uri, 1, 0, "DirectoryModel");
    }
};

#include "FileListQmlPlugin.moc"
