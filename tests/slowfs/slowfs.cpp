// slowfs: a read-only FUSE file system that passes a folder through, slowly.
//
// Every call that would reach the disk on a network mount (attributes,
// directory reads, opening and reading files, links, extended attributes,
// file-system statistics) first sleeps a delay of its own, on its own thread,
// so many calls can be waiting at once as on a real server. The kernel keeps
// no attributes, entries or directory pages, so every stat of every path
// reaches the daemon.
//
//   slowfs SOURCE MOUNTPOINT [-f] [-o delay=MS] [-o unknown_types] [-o OPTION...]
//
// delay=MS        the delay of every call, in milliseconds (default 0)
// unknown_types   directory reads give no entry types (DT_UNKNOWN), so a
//                 reader has to stat each entry, as on some network file
//                 systems
// other options   go to the mount (fsname=..., subtype=...: a subtype of
//                 "sshfs" makes the mount a network share to the volume list)
//
// The mount answers a control file, MOUNTPOINT/.slowfs-control, that is never
// delayed, never hung and never listed. Writing to it changes the mount at
// once, and the write returns only when the change is made:
//
//   delay MS   the delay of every call from now on
//   hang       every delayed call waits, without answering, until resumed
//   resume     the waiting calls go on, and new ones are answered again
//
// Reading it gives "delay=MS hung=0|1 waiting=N from=P,Q", N being the calls
// held by a hang right now and P, Q the processes that made them (one number
// per held call): the mount is seen by every program of the machine, and a
// test asks whether its own process was held, not whether anyone was. Write it without O_CREAT (dd conv=nocreat, or open()
// with O_WRONLY only): creating takes the root directory's lock, which a hung
// directory read of the root holds. A hung mount is still freed by
// "fusermount3 -u -z MOUNTPOINT" or "umount -l MOUNTPOINT" (held calls end
// once the daemon is resumed or killed).
//
// Once the mount is made, "ready" is written to standard output, so whoever
// starts it in the foreground (-f) knows when it can be used.

#define FUSE_USE_VERSION FUSE_MAKE_VERSION(3, 12)
#include <fuse.h>
#include <fuse_lowlevel.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

constexpr const char controlName[] = "/.slowfs-control";

struct Options
{
    unsigned delay = 0;
    int unknownTypes = 0;
};

// What every call reads before it goes on. Written by the control file's
// writes, on whichever thread the daemon answers them.
struct State
{
    std::mutex mutex;
    std::condition_variable resumed;
    unsigned delayMs = 0;
    bool hung = false;
    unsigned waiting = 0; // calls held by a hang right now
    std::multiset<pid_t> waitingProcesses; // the processes that made them
    bool unknownTypes = false;
    int sourceFd = -1; // the source folder, every path taken relative to it
};

State state;

fuse_session *session = nullptr; // set before the first call

bool exiting()
{
    return session && fuse_session_exited(session);
}

// The process whose thread made the call being answered: the kernel names
// the thread, and its status names the process it belongs to. 0 where that
// is not known (the thread has gone).
pid_t callerProcess()
{
    const fuse_context *context = fuse_get_context();
    if (!context || context->pid <= 0)
        return 0;
    const std::string path = "/proc/" + std::to_string(context->pid) + "/status";
    FILE *status = std::fopen(path.c_str(), "r");
    if (!status)
        return 0;
    pid_t process = 0;
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "Tgid:", 5) == 0) {
            process = pid_t(std::atol(line + 5));
            break;
        }
    }
    std::fclose(status);
    return process;
}

// Sleeps the current delay, then waits while the mount is hung. Both end
// early once the daemon is told to stop (a signal, an unmount), so the loop
// can join its threads: the loop's threads cannot be cancelled while they
// answer a call, and nothing else would wake a held one.
void slowDown()
{
    using namespace std::chrono;
    std::unique_lock<std::mutex> lock(state.mutex);
    const auto deadline = steady_clock::now() + milliseconds(state.delayMs);
    while (!exiting() && steady_clock::now() < deadline)
        state.resumed.wait_until(lock, std::min(deadline, steady_clock::now() + milliseconds(100)));
    if (!state.hung)
        return;
    const pid_t process = callerProcess();
    ++state.waiting;
    const auto held = state.waitingProcesses.insert(process);
    while (state.hung && !exiting())
        state.resumed.wait_for(lock, milliseconds(100));
    state.waitingProcesses.erase(held);
    --state.waiting;
}

bool isControl(const char *path)
{
    return std::strcmp(path, controlName) == 0;
}

// The path relative to the source folder: "." for the root.
std::string relative(const char *path)
{
    while (*path == '/')
        ++path;
    return *path ? std::string(path) : std::string(".");
}

std::string controlText()
{
    std::lock_guard<std::mutex> lock(state.mutex);
    std::string from;
    for (const pid_t process : state.waitingProcesses)
        from += (from.empty() ? "" : ",") + std::to_string(process);
    return "delay=" + std::to_string(state.delayMs) + " hung=" + (state.hung ? "1" : "0")
        + " waiting=" + std::to_string(state.waiting) + " from=" + from + "\n";
}

// One command per line; an unknown command fails the write.
bool applyCommand(std::string line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    if (line.empty())
        return true;
    std::lock_guard<std::mutex> lock(state.mutex);
    if (line == "hang") {
        state.hung = true;
        return true;
    }
    if (line == "resume") {
        state.hung = false;
        state.resumed.notify_all();
        return true;
    }
    if (line.rfind("delay ", 0) == 0) {
        char *end = nullptr;
        const unsigned long value = std::strtoul(line.c_str() + 6, &end, 10);
        if (end == line.c_str() + 6 || *end != '\0')
            return false;
        state.delayMs = unsigned(value);
        return true;
    }
    return false;
}

void *slowInit(fuse_conn_info *conn, fuse_config *cfg)
{
    // Nothing is kept by the kernel: every lookup and stat comes here.
    cfg->entry_timeout = 0;
    cfg->attr_timeout = 0;
    cfg->negative_timeout = 0;
    cfg->kernel_cache = 0;
    cfg->use_ino = 0;
    // Directory reads give names and types only; the attributes come from a
    // stat of each entry, as with most network file systems.
    conn->want &= ~unsigned(FUSE_CAP_READDIRPLUS | FUSE_CAP_READDIRPLUS_AUTO);
    return nullptr;
}

int slowGetattr(const char *path, struct stat *st, fuse_file_info *)
{
    if (isControl(path)) {
        std::memset(st, 0, sizeof *st);
        st->st_mode = S_IFREG | 0666;
        st->st_nlink = 1;
        st->st_uid = getuid();
        st->st_gid = getgid();
        return 0;
    }
    slowDown();
    return fstatat(state.sourceFd, relative(path).c_str(), st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : -errno;
}

int slowReadlink(const char *path, char *buffer, size_t size)
{
    slowDown();
    const ssize_t length = readlinkat(state.sourceFd, relative(path).c_str(), buffer, size - 1);
    if (length < 0)
        return -errno;
    buffer[length] = '\0';
    return 0;
}

int slowOpendir(const char *path, fuse_file_info *fi)
{
    slowDown();
    const int fd = openat(state.sourceFd, relative(path).c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return -errno;
    DIR *dir = fdopendir(fd);
    if (!dir) {
        const int error = errno;
        close(fd);
        return -error;
    }
    fi->fh = reinterpret_cast<uintptr_t>(dir);
    return 0;
}

int slowReaddir(const char *path, void *buffer, fuse_fill_dir_t fill, off_t, fuse_file_info *fi,
                fuse_readdir_flags)
{
    slowDown();
    DIR *dir = reinterpret_cast<DIR *>(fi->fh);
    rewinddir(dir);
    const bool root = std::strcmp(path, "/") == 0;
    while (dirent *entry = readdir(dir)) {
        if (root && std::strcmp(entry->d_name, controlName + 1) == 0)
            continue;
        struct stat st;
        std::memset(&st, 0, sizeof st);
        st.st_ino = entry->d_ino;
        st.st_mode = state.unknownTypes ? 0 : mode_t(DTTOIF(entry->d_type));
        if (fill(buffer, entry->d_name, &st, 0, fuse_fill_dir_flags(0)))
            break;
    }
    return 0;
}

int slowReleasedir(const char *, fuse_file_info *fi)
{
    closedir(reinterpret_cast<DIR *>(fi->fh));
    return 0;
}

int slowOpen(const char *path, fuse_file_info *fi)
{
    if (isControl(path)) {
        fi->direct_io = 1; // reads come here whatever size the stat said
        fi->fh = 0;
        return 0;
    }
    if ((fi->flags & O_ACCMODE) != O_RDONLY)
        return -EROFS;
    slowDown();
    const int fd = openat(state.sourceFd, relative(path).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return -errno;
    fi->fh = uint64_t(fd);
    return 0;
}

int slowRead(const char *path, char *buffer, size_t size, off_t offset, fuse_file_info *fi)
{
    if (isControl(path)) {
        const std::string text = controlText();
        if (offset >= off_t(text.size()))
            return 0;
        const size_t count = std::min(size, text.size() - size_t(offset));
        std::memcpy(buffer, text.data() + offset, count);
        return int(count);
    }
    slowDown();
    const ssize_t count = pread(int(fi->fh), buffer, size, offset);
    return count < 0 ? -errno : int(count);
}

int slowWrite(const char *path, const char *buffer, size_t size, off_t, fuse_file_info *)
{
    if (!isControl(path))
        return -EROFS;
    const std::string text(buffer, size);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (!applyCommand(text.substr(start, end - start)))
            return -EINVAL;
        start = end + 1;
    }
    return int(size);
}

// "echo hang > control" truncates first: nothing to truncate.
int slowTruncate(const char *path, off_t, fuse_file_info *)
{
    return isControl(path) ? 0 : -EROFS;
}

int slowRelease(const char *path, fuse_file_info *fi)
{
    if (!isControl(path))
        close(int(fi->fh));
    return 0;
}

int slowStatfs(const char *, struct statvfs *st)
{
    slowDown();
    return fstatvfs(state.sourceFd, st) == 0 ? 0 : -errno;
}

int slowGetxattr(const char *path, const char *name, char *value, size_t size)
{
    if (isControl(path))
        return -ENODATA;
    slowDown();
    // Through /proc/self/fd, as the xattr calls take no directory descriptor:
    // following that link reaches the entry itself, a symbolic link's own
    // attributes included.
    const int fd = openat(state.sourceFd, relative(path).c_str(), O_PATH | O_NOFOLLOW);
    if (fd < 0)
        return -errno;
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = getxattr(proc.c_str(), name, value, size);
    const int error = errno;
    close(fd);
    return length < 0 ? -error : int(length);
}

int slowListxattr(const char *path, char *list, size_t size)
{
    if (isControl(path))
        return 0;
    slowDown();
    const int fd = openat(state.sourceFd, relative(path).c_str(), O_PATH | O_NOFOLLOW);
    if (fd < 0)
        return -errno;
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = listxattr(proc.c_str(), list, size);
    const int error = errno;
    close(fd);
    return length < 0 ? -error : int(length);
}

int slowAccess(const char *path, int mode)
{
    if (isControl(path))
        return 0;
    slowDown();
    return faccessat(state.sourceFd, relative(path).c_str(), mode, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : -errno;
}

const fuse_opt optionSpecs[] = {
    {"delay=%u", offsetof(Options, delay), 0},
    {"unknown_types", offsetof(Options, unknownTypes), 1},
    FUSE_OPT_END,
};

void usage(const char *program)
{
    std::fprintf(stderr,
                 "usage: %s SOURCE MOUNTPOINT [-f] [-o delay=MS] [-o unknown_types] [-o OPTION...]\n"
                 "The control file MOUNTPOINT/.slowfs-control takes \"delay MS\", \"hang\" and \"resume\".\n",
                 program);
}

} // namespace

int main(int argc, char *argv[])
{
    // SOURCE and MOUNTPOINT are the first two words that are no option.
    std::string source;
    std::string mountPoint;
    bool foreground = false;
    fuse_args args = FUSE_ARGS_INIT(0, nullptr);
    fuse_opt_add_arg(&args, argv[0]);
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "-f") {
            foreground = true;
        } else if (word == "-o" && i + 1 < argc) {
            fuse_opt_add_arg(&args, "-o");
            fuse_opt_add_arg(&args, argv[++i]);
        } else if (word.rfind("-o", 0) == 0 && word.size() > 2) {
            fuse_opt_add_arg(&args, argv[i]);
        } else if (word == "-h" || word == "--help") {
            usage(argv[0]);
            return 0;
        } else if (source.empty()) {
            source = word;
        } else if (mountPoint.empty()) {
            mountPoint = word;
        } else {
            usage(argv[0]);
            return 2;
        }
    }
    if (source.empty() || mountPoint.empty()) {
        usage(argv[0]);
        return 2;
    }

    Options options;
    if (fuse_opt_parse(&args, &options, optionSpecs, nullptr) != 0)
        return 2;
    state.delayMs = options.delay;
    state.unknownTypes = options.unknownTypes != 0;
    state.sourceFd = open(source.c_str(), O_RDONLY | O_DIRECTORY);
    if (state.sourceFd < 0) {
        std::fprintf(stderr, "slowfs: cannot open %s: %s\n", source.c_str(), std::strerror(errno));
        return 1;
    }
    // Mounted with a name of its own unless told otherwise.
    fuse_opt_add_arg(&args, "-ofsname=slowfs");

    fuse_operations operations{};
    operations.init = slowInit;
    operations.getattr = slowGetattr;
    operations.readlink = slowReadlink;
    operations.opendir = slowOpendir;
    operations.readdir = slowReaddir;
    operations.releasedir = slowReleasedir;
    operations.open = slowOpen;
    operations.read = slowRead;
    operations.write = slowWrite;
    operations.truncate = slowTruncate;
    operations.release = slowRelease;
    operations.statfs = slowStatfs;
    operations.getxattr = slowGetxattr;
    operations.listxattr = slowListxattr;
    operations.access = slowAccess;

    fuse *fs = fuse_new(&args, &operations, sizeof operations, nullptr);
    fuse_opt_free_args(&args);
    if (!fs)
        return 1;
    if (fuse_mount(fs, mountPoint.c_str()) != 0) {
        fuse_destroy(fs);
        return 1;
    }
    session = fuse_get_session(fs);
    if (fuse_set_signal_handlers(session) != 0) {
        fuse_unmount(fs);
        fuse_destroy(fs);
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    if (!foreground && fuse_daemonize(0) != 0) {
        fuse_unmount(fs);
        fuse_destroy(fs);
        return 1;
    }

    // Each call on a thread of its own: held calls must not stop the control
    // file, nor other calls, from being answered.
    fuse_loop_config *config = fuse_loop_cfg_create();
    fuse_loop_cfg_set_max_threads(config, 1000);
    const int result = fuse_loop_mt(fs, config);
    fuse_loop_cfg_destroy(config);

    fuse_remove_signal_handlers(session);
    fuse_unmount(fs);
    fuse_destroy(fs);
    close(state.sourceFd);
    return result == 0 ? 0 : 1;
}
