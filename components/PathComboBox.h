#pragma once

#include <QComboBox>
#include <QString>

namespace components {

// The quick path selector: a drop-down list (nothing can be typed) of the
// desktop, "Computer", the drive list, and the current path with its
// ancestors, each ancestor indented under the one above it:
//
//   Desktop, Computer, "/", CurrentPath's ancestors top down, CurrentPath,
//   the other volumes.
//
// The closed selector never shows an item it has not committed: an arrow
// key, Home, End or type-ahead on it commits the item it moves to at once,
// and the wheel does not move it. Moving through the open list only looks;
// picking an item from it, or Enter or Escape, commits the current item.
// Every commit goes through SetPath(), which alone raises Change().
class PathComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit PathComboBox(QWidget *parent = nullptr);

    // The path last given to SetPath(), in the caller's letter case and
    // ending in "/"; "" for Computer. At first the process's current
    // directory.
    QString CurrentPath() const { return m_currentPath; }

    // Makes `path` (a final "/" is added to a non-empty path) the current
    // path, rebuilds the items around it and raises Change(); nothing at all
    // when it already is CurrentPath().
    void SetPath(const QString &path);

    // The path of the item at `index` ("" for Computer, and for an index
    // that names no item).
    QString ItemText(int index) const;
    // The index of the current item, -1 when there is none.
    int ItemIndex() const { return currentIndex(); }

    // The user's desktop directory, ending in "/".
    static QString desktopPath();

    // Opens the list as wide as its widest item, within the screen.
    void showPopup() override;

signals:
    void Change();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuildItems();
    void addItem(const QString &path, const QString &label, const QString &iconName, int depth);
    void commitCurrentItem();
    void onActivated();

    QString m_currentPath;
};

} // namespace components
