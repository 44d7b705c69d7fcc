/*
 * Builds ZIP archives with libzip, reads them back, and lets a test run a step under restricted
 * conditions. Tests write entries with writeArchive, list them through archiveEntries, and compare
 * two snapshot maps to see whether a folder changed. The two run helpers fork the step off so that
 * lowered rights or limits end with the child. Only the step's success comes back, as an exit
 * code.
 */
#include "ZipTestSupport.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include "support/ChildProcesses.h"
#include "support/TempDir.h"

namespace kb::zip::test {

bool writeArchive(const std::string& path, const std::vector<Entry>& entries) {
    int code = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za) return false;
    for (const Entry& e : entries) {
        // The 0 leaves the bytes owned by the caller. libzip reads them only in zip_close, so
        // entries must outlive that call.
        zip_source_t* src = zip_source_buffer(za, e.bytes.data(), e.bytes.size(), 0);
        const zip_int64_t index = zip_file_add(za, e.name.c_str(), src, ZIP_FL_ENC_UTF_8);
        // zip_file_add takes over the source only on success, so a failure has to free it here.
        if (index < 0) {
            zip_source_free(src);
            zip_discard(za);
            return false;
        }
        if (e.link)
            zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(index), 0,
                                             ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16);
    }
    return zip_close(za) == 0;
}

std::vector<ArchivedEntry> archiveEntries(const std::string& path) {
    std::vector<ArchivedEntry> out;
    int code = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!za) return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st);
        out.push_back({st.name ? st.name : "", st.encryption_method});
    }
    zip_discard(za);
    return out;
}

std::map<std::string, std::string> snapshot(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::end(it);
         it.increment(ec)) {
        const std::string name = fs::relative(it->path(), folder).string();
        // Links are tested first because is_directory follows them and would record a link to a
        // folder as "dir".
        if (it->is_symlink())
            out[name] = "link:" + fs::read_symlink(it->path()).string();
        else if (it->is_directory())
            out[name] = "dir";
        else
            out[name] = "file:" + kb::test::slurp(it->path());
    }
    return out;
}

bool runUnprivileged(const std::function<bool()>& step) {
    if (::geteuid() != 0) return step();
    kb::test::Child child([&] {
        // The group goes first: once the user id is dropped, the process may no longer change its
        // group.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) return 10;
        return step() ? 0 : 1;
    });
    return child.wait() == 0;
}

bool runWithFileSizeLimit(long limit, const std::function<bool()>& step) {
    kb::test::Child child([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        // With SIGXFSZ ignored, an oversized write fails with EFBIG instead of killing the child.
        struct rlimit rl {};
        rl.rlim_cur = rl.rlim_max = static_cast<rlim_t>(limit);
        if (::setrlimit(RLIMIT_FSIZE, &rl) != 0) return 10;
        return step() ? 0 : 1;
    });
    return child.wait() == 0;
}

std::string noise(size_t size, unsigned seed) {
    std::string out(size, '\0');
    // The seed changes only the low 32 bits, so the state is never zero, where the shifts would
    // stick.
    unsigned long long x = 0x9E3779B97F4A7C15ull ^ seed;
    for (char& c : out) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        c = static_cast<char>(x);
    }
    return out;
}

}  // namespace kb::zip::test
