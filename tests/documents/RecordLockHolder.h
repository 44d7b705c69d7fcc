#pragma once
// Another workstation holding one record of a table: a child process locks it and keeps the
// lock until release() (or the end of the scope).

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/dbserver/DbServer.h"
#include "support/ChildProcesses.h"

namespace kb::documents::test {

class RecordLockHolder {
  public:
    RecordLockHolder(const std::string& file, uint32_t recNo) {
        holder_ = std::make_unique<kb::test::Child>([this, file, recNo] {
            dbserver::DbServer other(file);
            if (!other.rLock(recNo)) return 1;
            locked_.send('L');
            release_.receive();
            return 0;
        });
        EXPECT_EQ(locked_.receive(), 'L');
    }
    ~RecordLockHolder() { release(); }
    // Lets go; the child's exit status is checked once.
    void release() {
        if (!holder_) return;
        release_.send('Q');
        EXPECT_EQ(holder_->wait(), 0);
        holder_.reset();
    }

  private:
    kb::test::Pipe locked_, release_;
    std::unique_ptr<kb::test::Child> holder_;
};

}  // namespace kb::documents::test
