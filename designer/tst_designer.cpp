// The Designer plugin as Qt Designer uses it: loaded from its file it offers
// TFileList and TFileListView under one group, each with its header, a new
// widget of its class and a template a form can start from; and a form that
// holds the widgets with their published properties loads through it.

#include "filelist/core/FileListFlags.h"
#include "filelist/widgets/ListViewBase.h"

#include <QBuffer>
#include <QPluginLoader>
#include <QUiLoader>
#include <QXmlStreamReader>
#include <QtTest>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>

#include <memory>

namespace {

// The folder Designer looks in: "designer" below the first folder of
// QT_PLUGIN_PATH, as Designer reads it. tests/install_example.sh points that
// to an installed tree, where the plugin must load with nothing else set
// (no LD_LIBRARY_PATH); CTest points it to the build's plugin folder. Run by
// hand without it, the build's folder (FILELIST_DESIGNER_PLUGIN_DIR).
QString pluginFolder()
{
    const QString pluginPath = qEnvironmentVariable("QT_PLUGIN_PATH").section(QLatin1Char(':'), 0, 0);
    if (!pluginPath.isEmpty())
        return pluginPath + QLatin1String("/designer");
    return QStringLiteral(FILELIST_DESIGNER_PLUGIN_DIR);
}

// Class and object name of the widget a template starts from.
QPair<QString, QString> templateWidget(const QString &domXml)
{
    QXmlStreamReader xml(domXml);
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("widget"))
            return {xml.attributes().value("class").toString(), xml.attributes().value("name").toString()};
        if (xml.name() != QLatin1String("ui"))
            xml.skipCurrentElement();
    }
    return {};
}

} // namespace

class TestDesigner : public QObject
{
    Q_OBJECT

private slots:
    void widgetBox();
    void formWithProperties();
};

void TestDesigner::widgetBox()
{
    QDir folder(pluginFolder());
    const QStringList files = folder.entryList({QStringLiteral("*.so")}, QDir::Files);
    QCOMPARE(files.size(), 1);
    QPluginLoader loader(folder.filePath(files.first()));
    auto *collection = qobject_cast<QDesignerCustomWidgetCollectionInterface *>(loader.instance());
    QVERIFY2(collection, qPrintable(loader.errorString()));

    const QList<QDesignerCustomWidgetInterface *> widgets = collection->customWidgets();
    QCOMPARE(widgets.size(), 2);
    const struct
    {
        const char *className;
        const char *header;
        const char *objectName;
    } expected[] = {{"TFileList", "filelist/widgets/TFileList.h", "FileList1"},
                    {"TFileListView", "filelist/widgets/TFileListView.h", "FileListView1"}};
    for (int i = 0; i < 2; ++i) {
        QDesignerCustomWidgetInterface *widget = widgets.at(i);
        QCOMPARE(widget->name(), QLatin1String(expected[i].className));
        QCOMPARE(widget->includeFile(), QLatin1String(expected[i].header));
        QCOMPARE(widget->group(), QStringLiteral("File List")); // one group for both
        QVERIFY(!widget->isContainer());
        QVERIFY(!widget->toolTip().isEmpty());
        QCOMPARE(templateWidget(widget->domXml()),
                 qMakePair(QString::fromLatin1(expected[i].className), QString::fromLatin1(expected[i].objectName)));

        QWidget parent;
        QWidget *created = widget->createWidget(&parent);
        QVERIFY(created);
        // The plugin holds its own copy of the library: classes are compared
        // by name.
        QCOMPARE(QByteArray(created->metaObject()->className()), QByteArray(expected[i].className));
        QVERIFY(created->inherits("platform::ListViewBase"));
        QCOMPARE(created->parentWidget(), &parent);
    }
}

void TestDesigner::formWithProperties()
{
    // A form as Designer writes it, with every kind of property: strings,
    // Booleans, an enum and the two sets.
    const QByteArray form = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>Form</class>
 <widget class="QWidget" name="Form">
  <layout class="QVBoxLayout" name="layout">
   <item>
    <widget class="TFileList" name="FileList1">
     <property name="ReadOnly" stdset="0"><bool>false</bool></property>
     <property name="AcceptFiles" stdset="0"><bool>true</bool></property>
     <property name="MultiSelect" stdset="0"><bool>true</bool></property>
     <property name="HideSelection" stdset="0"><bool>false</bool></property>
     <property name="ViewStyle" stdset="0"><enum>platform::vsReport</enum></property>
     <property name="SortType" stdset="0"><enum>platform::stText</enum></property>
     <property name="FileTypes" stdset="0"><set>FileListFlags::ftArchive|FileListFlags::ftHidden</set></property>
     <property name="ViewColumns" stdset="0"><set>FileListFlags::fiName|FileListFlags::fiPath</set></property>
     <property name="SortColumn" stdset="0"><enum>FileListColumns::fiPath</enum></property>
     <property name="DisplayParentDir" stdset="0"><bool>false</bool></property>
     <property name="Mask" stdset="0"><string>*.txt</string></property>
     <property name="NaturalNameOrder" stdset="0"><bool>true</bool></property>
     <property name="DragMode" stdset="0"><enum>platform::dmAutomatic</enum></property>
     <property name="BorderStyle" stdset="0"><enum>platform::bsNone</enum></property>
     <property name="IconArrangement" stdset="0"><enum>platform::iaLeft</enum></property>
     <property name="AcceptDrags" stdset="0"><bool>true</bool></property>
     <property name="AllocBy" stdset="0"><number>100</number></property>
    </widget>
   </item>
   <item>
    <widget class="TFileListView" name="FileListView1">
     <property name="ShowColumnHeaders" stdset="0"><bool>false</bool></property>
    </widget>
   </item>
  </layout>
 </widget>
</ui>
)";
    QUiLoader loader;
    loader.clearPluginPaths();
    loader.addPluginPath(pluginFolder());
    QVERIFY(loader.availableWidgets().contains(QStringLiteral("TFileList")));
    QVERIFY(loader.availableWidgets().contains(QStringLiteral("TFileListView")));

    QBuffer buffer;
    buffer.setData(form);
    std::unique_ptr<QWidget> root(loader.load(&buffer));
    QVERIFY2(root, qPrintable(loader.errorString()));
    QObject *list = root->findChild<QObject *>(QStringLiteral("FileList1"));
    QObject *view = root->findChild<QObject *>(QStringLiteral("FileListView1"));
    QVERIFY(list && view);
    QCOMPARE(QByteArray(list->metaObject()->className()), QByteArray("TFileList"));

    QCOMPARE(list->property("ReadOnly").toBool(), false);
    QCOMPARE(list->property("AcceptFiles").toBool(), true);
    QCOMPARE(list->property("MultiSelect").toBool(), true);
    QCOMPARE(list->property("HideSelection").toBool(), false);
    QCOMPARE(list->property("ViewStyle").toInt(), int(platform::vsReport));
    QCOMPARE(list->property("SortType").toInt(), int(platform::stText));
    QCOMPARE(list->property("FileTypes").toInt(), int(FileListFlags::ftArchive | FileListFlags::ftHidden));
    QCOMPARE(list->property("ViewColumns").toInt(), int(FileListFlags::fiName | FileListFlags::fiPath));
    QCOMPARE(list->property("SortColumn").toInt(), int(FileListColumns::fiPath));
    QCOMPARE(list->property("SortDescending").toBool(), false); // set once: not reversed
    QCOMPARE(list->property("DisplayParentDir").toBool(), false);
    QCOMPARE(list->property("Mask").toString(), QStringLiteral("*.txt"));
    QCOMPARE(list->property("NaturalNameOrder").toBool(), true);
    QCOMPARE(list->property("DragMode").toInt(), int(platform::dmAutomatic));
    QCOMPARE(list->property("BorderStyle").toInt(), int(platform::bsNone));
    QCOMPARE(list->property("IconArrangement").toInt(), int(platform::iaLeft));
    QCOMPARE(list->property("AcceptDrags").toBool(), true);
    QCOMPARE(list->property("AllocBy").toInt(), 100);
    // What the form leaves alone keeps its declared default.
    QCOMPARE(list->property("DisplayDirectory").toBool(), true);
    QCOMPARE(list->property("ColumnClick").toBool(), true);
    QCOMPARE(view->property("ShowColumnHeaders").toBool(), false);
    QCOMPARE(view->property("AcceptFiles").toBool(), false);
}

QTEST_MAIN(TestDesigner)
#include "tst_designer.moc"
