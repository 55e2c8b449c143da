/*
 * Registers the file-list widgets with Qt Designer. The collection's constructor creates one
 * FileListWidgetPlugin per widget class, parented to the collection so that they are deleted with
 * it, and gives each entry a factory lambda. Designer's queries for name, header, group and icon
 * are answered from strings fixed at construction. createWidget runs the factory, which builds the
 * widget under Designer's parent and calls Loaded() so that its columns exist before it is shown.
 * domXml() supplies the template a new instance starts from: a 320 by 240 widget with the entry's
 * class and object name.
 */
#include "FileListDesignerPlugin.h"

#include "filelist/widgets/TFileList.h"
#include "filelist/widgets/TFileListView.h"

#include <QIcon>

// The factory is moved in and kept, and createWidget() calls it once for each new widget.
FileListWidgetPlugin::FileListWidgetPlugin(const QString &className, const QString &objectName,
                                           const QString &header, const QString &toolTip, Factory factory,
                                           QObject *parent)
    : QObject(parent)
    , m_className(className)
    , m_objectName(objectName)
    , m_header(header)
    , m_toolTip(toolTip)
    , m_factory(std::move(factory))
{
}

QString FileListWidgetPlugin::group() const
{
    return QStringLiteral("File List");
}

QIcon FileListWidgetPlugin::icon() const
{
    return QIcon::fromTheme(QStringLiteral("view-list-details"));
}

void FileListWidgetPlugin::initialize(QDesignerFormEditorInterface *)
{
    // This only records the call; the form editor passed in is not used.
    m_initialized = true;
}

QString FileListWidgetPlugin::domXml() const
{
    // Names follow the forms' habit of kind and number (FileList1); Designer
    // numbers further instances itself.
    return QStringLiteral("<ui language=\"c++\">\n"
                          " <widget class=\"%1\" name=\"%2\">\n"
                          "  <property name=\"geometry\">\n"
                          "   <rect><x>0</x><y>0</y><width>320</width><height>240</height></rect>\n"
                          "  </property>\n"
                          " </widget>\n"
                          "</ui>\n")
        .arg(m_className, m_objectName);
}

FileListDesignerPlugin::FileListDesignerPlugin(QObject *parent)
    : QObject(parent)
{
    // Entries are appended in the order customWidgets() reports them, so TFileList comes first.
    m_widgets.append(new FileListWidgetPlugin(
        QStringLiteral("TFileList"), QStringLiteral("FileList1"), QStringLiteral("filelist/widgets/TFileList.h"),
        QStringLiteral("A list that fills itself from directories, filtered by masks and attributes"),
        [](QWidget *parent) -> QWidget * {
            auto *list = new TFileList(parent);
            // A form's end-of-loading step builds the columns; in Designer
            // the widget is shown at once, so build them now.
            list->Loaded();
            return list;
        },
        this));
    m_widgets.append(new FileListWidgetPlugin(
        QStringLiteral("TFileListView"), QStringLiteral("FileListView1"), QStringLiteral("filelist/widgets/TFileListView.h"),
        QStringLiteral("A list view of paths with the desktop's icons that takes dropped files"),
        [](QWidget *parent) -> QWidget * {
            auto *view = new TFileListView(parent);
            view->Loaded();
            return view;
        },
        this));
}
