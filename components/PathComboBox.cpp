#include "PathComboBox.h"

#include "filelist/core/PathCodec.h"
#include "filelist/core/SingleLineText.h"
#include "filelist/model/SystemImageList.h"
#include "Volumes.h"

#include <QAbstractItemView>
#include <QDir>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QStyledItemDelegate>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace components {

// The components stand on the platform layer: its names read as their own.
using namespace platform;

namespace {

constexpr int PathRole = Qt::UserRole;
constexpr int DepthRole = Qt::UserRole + 1;
constexpr int IndentPerLevel = 10;

// Indents each item of the open list by its depth, so the ancestors of the
// current path read as the steps down to it.
class IndentDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem indented = option;
        indented.rect.setLeft(option.rect.left() + indent(index));
        QStyledItemDelegate::paint(painter, indented, index);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QStyledItemDelegate::sizeHint(option, index) + QSize(indent(index), 0);
    }

private:
    static int indent(const QModelIndex &index) { return index.data(DepthRole).toInt() * IndentPerLevel; }
};

// The working directory as the kernel has it, decoded without loss: it need
// not be UTF-8, and QDir::currentPath() would not keep it exactly.
QString processCurrentDirectory()
{
    return withFinalSlash(currentDirectory());
}

// The name of the last level of a directory path ending in "/".
QString folderName(const QString &path)
{
    const qsizetype end = path.size() - 1;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'), end - 1);
    return displayText(QStringView(path).mid(slash + 1, end - slash - 1));
}

bool isNavigationKey(int key)
{
    return key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape;
}

} // namespace

PathComboBox::PathComboBox(QWidget *parent)
    : QComboBox(parent)
    , m_currentPath(processCurrentDirectory())
{
    setEditable(false);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setIconSize(QSize(SystemImageList::SmallIconSize, SystemImageList::SmallIconSize));
    setItemDelegate(new IndentDelegate(this));
    view()->installEventFilter(this);
    connect(this, &QComboBox::activated, this, &PathComboBox::onActivated);
    rebuildItems();
}

QString PathComboBox::desktopPath()
{
    QString path = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (path.isEmpty())
        path = QDir::homePath() + QLatin1String("/Desktop");
    return withFinalSlash(path);
}

void PathComboBox::SetPath(const QString &path)
{
    const QString target = withFinalSlash(path);
    if (target == m_currentPath)
        return;
    m_currentPath = target;
    rebuildItems();
    emit Change();
}

QString PathComboBox::ItemText(int index) const
{
    if (index < 0 || index >= count())
        return {};
    return itemData(index, PathRole).toString();
}

void PathComboBox::showPopup()
{
    // Deep paths make long, indented items: the open list is as wide as its
    // widest item (within the screen) instead of shortening them.
    int widest = 0;
    for (int row = 0; row < count(); ++row) {
        const QModelIndex index = model()->index(row, modelColumn(), rootModelIndex());
        widest = std::max(widest, view()->sizeHintForIndex(index).width());
    }
    widest += 2 * view()->frameWidth() + view()->verticalScrollBar()->sizeHint().width();
    const QScreen *shown = screen();
    const int screenWidth = shown ? shown->availableGeometry().width() : widest;
    view()->setMinimumWidth(std::min(widest, screenWidth));
    QComboBox::showPopup();
}

void PathComboBox::addItem(const QString &path, const QString &label, const QString &iconName, int depth)
{
    SystemImageList &icons = SystemImageList::instance();
    const QIcon icon = icons.icon(icons.indexForIconName(iconName, QStringLiteral("folder")));
    // A newline or a tab in a folder's name is shown as a symbol, so each
    // item stays on one line; the item's path keeps the real characters.
    QComboBox::addItem(icon, singleLineText(label), path);
    setItemData(count() - 1, depth, DepthRole);
    setItemData(count() - 1, singleLineText(displayText(path.isEmpty() ? label : path)), Qt::ToolTipRole);
}

void PathComboBox::rebuildItems()
{
    // Items come and go here by program, not by the user.
    const QSignalBlocker blocker(this);
    clear();

    const QString desktop = desktopPath();
    addItem(desktop, tr("Desktop"), QStringLiteral("user-desktop"), 0);
    addItem(QString(), tr("Computer"), QStringLiteral("computer"), 1);

    const QStringList volumes = Volumes::paths();
    const bool showChain = !m_currentPath.isEmpty() && m_currentPath != desktop;
    int currentItem = m_currentPath.isEmpty() ? 1 : 0;

    // "/" and then the steps from it down to the current path.
    QStringList chain;
    if (showChain && m_currentPath.startsWith(QLatin1Char('/'))) {
        for (qsizetype slash = m_currentPath.indexOf(QLatin1Char('/'), 1); slash >= 0;
             slash = m_currentPath.indexOf(QLatin1Char('/'), slash + 1))
            chain.append(m_currentPath.left(slash + 1));
    }

    addItem(QStringLiteral("/"), QStringLiteral("/"), QStringLiteral("drive-harddisk"), 2);
    if (showChain && m_currentPath == QLatin1String("/"))
        currentItem = count() - 1;
    for (int level = 0; level < chain.size(); ++level) {
        const QString &path = chain.at(level);
        const bool isVolume = volumes.contains(path);
        addItem(path, folderName(path), isVolume ? QStringLiteral("drive-harddisk") : QStringLiteral("folder"),
                3 + level);
        if (path == m_currentPath)
            currentItem = count() - 1;
    }
    for (const QString &volume : volumes) {
        if (volume == QLatin1String("/") || chain.contains(volume))
            continue;
        addItem(volume, displayText(volume), QStringLiteral("drive-harddisk"), 2);
    }
    // A path that does not begin at "/" has no place in the chain; it is
    // still the current path, so it gets an item of its own.
    if (showChain && !m_currentPath.startsWith(QLatin1Char('/'))) {
        addItem(m_currentPath, displayText(m_currentPath), QStringLiteral("folder"), 2);
        currentItem = count() - 1;
    }
    setCurrentIndex(currentItem);
}

void PathComboBox::commitCurrentItem()
{
    const int index = currentIndex();
    if (index < 0)
        return;
    const QString path = ItemText(index);
    if (path != m_currentPath)
        SetPath(path);
}

void PathComboBox::onActivated()
{
    commitCurrentItem();
}

void PathComboBox::keyPressEvent(QKeyEvent *event)
{
    if (!isNavigationKey(event->key())) {
        commitCurrentItem();
        event->accept();
        return;
    }
    // QComboBox reports arrow keys, Home/End and type-ahead on the closed
    // list as activations, which commit the item they move to: the selector
    // then shows what the tree and the list show.
    QComboBox::keyPressEvent(event);
}

void PathComboBox::wheelEvent(QWheelEvent *event)
{
    // A wheel turned over the toolbar would walk through folders, or (with
    // nothing committed) show one that is not listed: the closed selector
    // does not move.
    event->ignore();
}

bool PathComboBox::eventFilter(QObject *watched, QEvent *event)
{
    // Escape in the open list closes it without taking the highlighted item;
    // like Enter, it then commits the current item.
    if (watched == view() && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        hidePopup();
        commitCurrentItem();
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}

} // namespace components
