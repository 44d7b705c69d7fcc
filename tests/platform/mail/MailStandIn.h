#pragma once
// A stand-in for the mail program: a script that records its arguments (NUL-separated, so
// any character survives), copies each file that follows "--attach" while it runs, and ends
// with a chosen exit code. Installed as the mail program for its lifetime.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/mail/MailMessage.h"
#include "support/TempDir.h"

namespace kb::mail::test {

class MailStandIn {
  public:
    explicit MailStandIn(int exitCode = 0) {
        script = dir.put("xdg-email",
                         "#!/bin/sh\n"
                         "out='" +
                             dir.path().string() +
                             "'\n"
                             "printf '%s\\0' \"$@\" > \"$out/args\"\n"
                             "prev=; n=0\n"
                             "for a in \"$@\"; do\n"
                             "  if [ \"$prev\" = --attach ]; then n=$((n+1)); cat \"$a\" > "
                             "\"$out/attachment$n\"; fi\n"
                             "  prev=$a\n"
                             "done\n"
                             "exit " +
                             std::to_string(exitCode) + "\n");
        ::chmod(script.c_str(), 0700);
        setMailProgram(script);
    }
    ~MailStandIn() { setMailProgram({}); }
    MailStandIn(const MailStandIn&) = delete;
    MailStandIn& operator=(const MailStandIn&) = delete;

    bool started() const;
    // The arguments of the last start.
    std::vector<std::string> args() const {
        std::vector<std::string> out;
        const std::string bytes = kb::test::slurp(dir.file("args"));
        size_t start = 0;
        for (size_t i = 0; i < bytes.size(); ++i)
            if (bytes[i] == '\0') {
                out.push_back(bytes.substr(start, i - start));
                start = i + 1;
            }
        return out;
    }
    // The content of the n-th attachment (from 1) as the program read it.
    std::string attachment(int n) const {
        return kb::test::slurp(dir.file("attachment" + std::to_string(n)));
    }

    kb::test::TempDir dir;
    std::string script;
};

inline bool MailStandIn::started() const {
    struct stat st {};
    return ::stat(dir.file("args").c_str(), &st) == 0;
}

}  // namespace kb::mail::test
