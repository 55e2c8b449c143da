/*
 * Declares how Designer sees the library. FileListWidgetPlugin describes one widget class: it
 * answers every interface query from the fields given to its constructor and creates widgets
 * through a stored factory. FileListDesignerPlugin is the object the plugin metadata exposes to
 * Designer; it holds the entries and hands them out as a list.
 */
#pragma once

#include <QObject>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

#include <functional>

// One widget of the file-list library in Designer's widget box: its class,
// header, tool tip and the layout XML a new instance starts from.
class FileListWidgetPlugin : public QObject, public QDesignerCustomWidgetInterface
{
    Q_OBJECT
    Q_INTERFACES(QDesignerCustomWidgetInterface)
public:
    using Factory = std::function<QWidget *(QWidget *parent)>;

    FileListWidgetPlugin(const QString &className, const QString &objectName, const QString &header,
                         const QString &toolTip, Factory factory, QObject *parent = nullptr);

    QString name() const override { return m_className; }
    QString group() const override;
    QString toolTip() const override { return m_toolTip; }
    // Designer's What's This text is the tool tip again.
    QString whatsThis() const override { return m_toolTip; }
    QString includeFile() const override { return m_header; }
    QIcon icon() const override;
    bool isContainer() const override { return false; }
    // Each call runs the stored factory with Designer's parent.
    QWidget *createWidget(QWidget *parent) override { return m_factory(parent); }
    bool isInitialized() const override { return m_initialized; }
    void initialize(QDesignerFormEditorInterface *core) override;
    QString domXml() const override;

private:
    QString m_className;
    // This is used only as the widget name in domXml()'s template.
    QString m_objectName;
    QString m_header;
    QString m_toolTip;
    Factory m_factory;
    // It is set by initialize() and never cleared.
    bool m_initialized = false;
};

// The plugin Designer loads: TFileList and TFileListView under one group.
class FileListDesignerPlugin : public QObject, public QDesignerCustomWidgetCollectionInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QDesignerCustomWidgetCollectionInterface")
    Q_INTERFACES(QDesignerCustomWidgetCollectionInterface)
public:
    explicit FileListDesignerPlugin(QObject *parent = nullptr);

    // The entries stay owned by this collection, which is their QObject parent.
    QList<QDesignerCustomWidgetInterface *> customWidgets() const override { return m_widgets; }

private:
    QList<QDesignerCustomWidgetInterface *> m_widgets;
};
