#pragma once
// Resolving a variable name to a value and to the text that stands for it in an output of a
// given width. A name is looked for in the process-wide variable list, among the run-time named
// variables (public first, then private), among the fields of a given data server and among the
// readable properties of that object. A name found nowhere is reported once per run and stands
// as "**ERROR**".

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Value.h"

namespace kb::files {

class EvalVariable {
  public:
    EvalVariable(const core::Value& name, core::Value value, const core::Value& picture = {});
    std::string getTextValue(const core::Value& length = {});

    core::Symbol symName;
    core::Value uValue;
    std::string cPicture;
    std::string cValue;
};

// The process-wide list of named variables (nothing in the program adds to it).
std::vector<std::shared_ptr<EvalVariable>>& evalVariableList();

// The run-time named variables: public and private, enumerated by name.
struct MemVarStore {
    std::vector<std::pair<core::Symbol, core::Value>> publics;
    std::vector<std::pair<core::Symbol, core::Value>> privates;
    const core::Value* find(const core::Symbol& name) const;
};
MemVarStore& memVars();
bool isMemVar(const core::Symbol& name);

class EvalVarEx {
  public:
    EvalVarEx(const core::Value& name, const core::Value& server = {},
              const core::Value& length = {});
    std::string getTextValue(const core::Value& length = {});
    static std::string asString(const core::Value& value, const core::Value& length = {});

    core::Symbol symName;
    std::string cName;
    core::Value uValue;
    std::string cValue;
    bool lField = false;
    bool lMemVar = false;
    bool lIVar = false;
    uint32_t nArrPos = 0;
    core::ObjectPtr oServer;
};

class GetEvalVariable {
  public:
    explicit GetEvalVariable(const core::Symbol& name);
    std::vector<std::pair<core::Symbol, std::string>> variableList() const;
    std::shared_ptr<EvalVariable> oVar;
};

}  // namespace kb::files
