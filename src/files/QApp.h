#pragma once
// The general library's application object: finds the program's folders, opens the per-user
// and program-folder INI files, works out the data and dictionary folders (command line, INI
// files, defaults), parses the command-line switches and tells how the program was started.
// The program's own application object does this work its own way; this class stands below
// the window layers and is created by nobody in the program.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "files/IniFileSpec.h"
#include "platform/core/Object.h"

namespace kb::files {

class QApp : public core::Object {
    KB_OBJECT(QApp)
  public:
    QApp();

    void start(const std::string& appName);
    bool setDataPath();
    bool setDictionaryPath();
    std::string checkPath(std::string folder);

    // Switch letters with or without "/", any case.
    bool isCmdLineSwitch(std::string_view letter);
    std::string getCmdLineParm(std::string_view letter);
    bool setCmdLineParms();
    // The arguments whose switches are parsed; by default the process's own (argv[1..]).
    void setArguments(std::vector<std::string> arguments);

    bool saveOrderAtSelect() const { return lSaveOrderAtSelect; }

    // Where the dictionary folder is handed on (the data layer installs its function).
    static std::function<void(const std::string&)>& dictionaryPathHook();

    std::string cAppName, cIniFileName;
    std::string cWinPath, cPrgPath, cTempPath, cDataPath, cDictPath;
    std::shared_ptr<IniFileSpec> oAppIni, oPrgIni, oSysIni;
    bool lStartedFromIde = false, lStickMode = false, lNetworkMode = false;
    bool lPrgPathChanged = false;
    std::string cLastPrgPath;
    std::optional<std::vector<std::pair<std::string, std::string>>> aCmdLineParms;
    bool lSaveOrderAtSelect = false;
    bool lSendWithThunderbird = false;
    std::string cThunderbirdPath;
    std::string runtimeVersion = "01";

  private:
    std::optional<std::vector<std::string>> arguments_;
};

// Parses one argument into {switch letter, value} pairs by the switch rules.
std::vector<std::pair<std::string, std::string>> parseCmdLineArgument(std::string_view text);

bool isRunFromStick();
bool isRunFromNetwork();
bool isDirectory(std::string path);

}  // namespace kb::files
