#pragma once
// The ten document-link kinds: for each two-letter code stored in DOKULINK.ARTLINK, the caption
// users see, the owner's table class, its key field (whose value DOKLINKNR holds), the
// allowed-for flag of DOKUMENT, the owner's order on that key and the key's width as index
// text. The other document functions ask this table instead of naming owner tables.
//
// Codes compare exactly (case and length). The last code found is remembered, because the
// document windows ask several questions in a row about the same code.

#include <string>
#include <vector>

#include "platform/core/Object.h"

namespace kb::documents {

class ClsArtLink : public core::Object {
    KB_OBJECT(ClsArtLink)
  public:
    struct Kind {
        std::string code;
        std::string caption;
        core::Symbol serverClass;
        core::Symbol keyField;
        core::Symbol allowedField;
        std::string order;
        int keyLength = 0;
    };

    // Builds the table; captions come from the string table in force now.
    ClsArtLink();

    // Row 1 to 10; 0 for a code not in the table.
    int findLink(const core::Value& cCode);
    std::string getBeschreibung(const core::Value& cCode);
    core::Symbol getServerClass(const core::Value& cCode);
    core::Symbol getFeldName(const core::Value& cCode);
    core::Symbol getZulaessigFeld(const core::Value& cCode);
    std::string getOrder(const core::Value& cCode);
    int getKeyLen(const core::Value& cCode);

    const std::vector<Kind>& kinds() const { return kinds_; }

  private:
    const Kind* kindOf(const core::Value& cCode);

    std::vector<Kind> kinds_;
    std::string cachedCode_;
    int cachedRow_ = 0;
};

}  // namespace kb::documents
