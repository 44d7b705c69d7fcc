#pragma once
// CLSADDDOKUMENTE: files dropped on an owner record's window become documents linked to it.
// A file the register holds for the same firm (or, for an owner without firm, the same firm
// category) is reused: its allowed-for flag of the owner's kind is set and one link added,
// unless the link exists already. Any other file opens the new-document window with path, firm,
// category and flag preset, path and firm locked and the link queued; the user completes and
// saves it there (or cancels, leaving nothing).

#include <memory>
#include <string>
#include <vector>

#include "documents/DocumentRegister.h"
#include "platform/gui/Window.h"

namespace kb::documents {

class ClsAddDokumente : public core::Object {
    KB_OBJECT(ClsAddDokumente)
  public:
    // (owner window, firm category, firm number, kind code, owner number)
    explicit ClsAddDokumente(core::Args args);
    ClsAddDokumente(gui::Window* owner, std::string category, double firm, std::string kind,
                    double ownerNr);
    ~ClsAddDokumente() override;

    bool addFile(const core::Value& file);
    void cleanup();

    // The new-document windows opened so far (they live on after CLEANUP).
    const std::vector<std::weak_ptr<gui::Window>>& openedWindows() const { return opened_; }

  private:
    std::weak_ptr<core::Object> owner_;
    std::shared_ptr<data::DokuLink> links_;
    std::shared_ptr<data::Dokument> docs_;
    std::string category_;
    double firm_ = 0;
    std::string kind_;
    double ownerNr_ = 0;
    bool byCategory_ = false;
    core::Symbol flag_;
    std::vector<std::weak_ptr<gui::Window>> opened_;
};

}  // namespace kb::documents
