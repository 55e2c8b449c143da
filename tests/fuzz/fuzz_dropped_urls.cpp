// Dropped URLs: any "text/uri-list" gives only absolute local paths without
// a NUL, at most one per line; the list written back from those paths (their
// exact bytes percent-encoded) gives them again; and a path the fuzzer makes
// up, sent as a file URL, arrives with every byte in place.

#include "FuzzInput.h"

#include "filelist/core/FileDrop.h"
#include "filelist/core/PathCodec.h"

#include <QMimeData>

namespace {

QStringList pathsOf(const QByteArray &uriList)
{
    QMimeData mime;
    mime.setData(QStringLiteral("text/uri-list"), uriList);
    return platform::localPathsFromMimeData(&mime);
}

QByteArray uriListOf(const QStringList &paths)
{
    QByteArray list;
    for (const QString &path : paths)
        list += "file://" + platform::encodePath(path).toPercentEncoding("/") + "\r\n";
    return list;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput input(data, size);
    const QByteArray madeUpPath = input.takeUntil('\0');
    const QByteArray uriList = input.takeRest();

    const QStringList paths = pathsOf(uriList);
    FUZZ_CHECK(paths.size() <= uriList.count('\n') + 1);
    for (const QString &path : paths) {
        const QByteArray bytes = platform::encodePath(path);
        FUZZ_CHECK(bytes.startsWith('/'));
        FUZZ_CHECK(!bytes.contains('\0'));
    }
    FUZZ_CHECK(pathsOf(uriListOf(paths)) == paths);

    // A path of any bytes (no NUL: madeUpPath was cut at one) arrives whole.
    const QByteArray absolute = '/' + madeUpPath;
    const QStringList one = pathsOf("file://" + absolute.toPercentEncoding("/") + "\n");
    FUZZ_CHECK(one.size() == 1);
    FUZZ_CHECK(platform::encodePath(one.first()) == absolute);
    return 0;
}
