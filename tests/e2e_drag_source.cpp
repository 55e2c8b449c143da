// A small drag source for the end-to-end check: a window that starts a drag
// of the files named on its command line (as "file:" URLs, as a file
// manager's drag carries them) when the left button is pressed on it. The
// check moves the mouse with xdotool from this window onto the explorer's
// list, so the drop travels through the X server's drag-and-drop protocol
// as one from any other program would.
//
// Usage: e2e_drag_source FILE...
// Prints "dropped" or "not dropped" when the drag ends, and keeps running
// (until it is ended) so that the target can still fetch the data it was
// given: X11 drag and drop hands the data over from the source on request,
// and a target asks for it once more when the drop comes.

#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include <cstdio>

namespace {

class DragSource : public QLabel
{
public:
    explicit DragSource(const QList<QUrl> &urls)
        : QLabel(QStringLiteral("drag me"))
        , m_urls(urls)
    {
        setWindowTitle(QStringLiteral("brovia-e2e-drag-source"));
        setAlignment(Qt::AlignCenter);
        resize(160, 80);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        auto *data = new QMimeData;
        data->setUrls(m_urls);
        auto *drag = new QDrag(this);
        drag->setMimeData(data);
        const Qt::DropAction action = drag->exec(Qt::CopyAction);
        std::printf("%s\n", action == Qt::IgnoreAction ? "not dropped" : "dropped");
        std::fflush(stdout);
    }

private:
    QList<QUrl> m_urls;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QList<QUrl> urls;
    for (const QString &path : QApplication::arguments().mid(1))
        urls << QUrl::fromLocalFile(path);
    DragSource source(urls);
    source.show();
    return app.exec();
}
