// The settings of the run: read once, before the main window exists, from the data folder's
// INI (shared switches, [General]) and the per-user INI (personal and display settings). Keys
// whose default is written back are created on the first start.
#include <array>
#include <string>

#include "appstate/EnhancedAppState.h"

namespace kb::appstate {

namespace {

struct QualifDefault {
    const char* german;
    const char* italian;
};

// Names 9 and 10 and all English names default to the empty text.
constexpr std::array<QualifDefault, 10> kQualifDefaults{{
    {"Ausbildung Arbeitsicherheit", "formazione sicurezza"},
    {"Ausbildung Kranführer", "formazione gruista"},
    {"Ausbildung Baggerführer", "formazione guidatore escavatore"},
    {"Ausbildung Staplerführer", "formazione carrellista"},
    {"Erste Hilfe", "pronto soccorso"},
    {"Brandschutz", "anticendio"},
    {"Sicherheitssprecher", "rappresentante di sicurezza"},
    {"Ausbildung Gerüstbau", "formazione montaggio ponteggio"},
    {"", ""},
    {"", ""},
}};

}  // namespace

std::string qualifDefault(const std::string& section, int n) {
    if (n < 1 || n > static_cast<int>(kQualifDefaults.size())) return {};
    const QualifDefault& d = kQualifDefaults[n - 1];
    if (section == "QualifD") return d.german;
    if (section == "QualifI") return d.italian;
    return {};
}

void EnhancedAppState::initSettings() {
    // Both INI files are bound by the start-up before the settings are read.
    if (!oSysIni || !oAppIni) return;
    files::IniFileSpec& sys = *oSysIni;
    files::IniFileSpec& user = *oAppIni;

    lKeinSysDbImport = sys.getLogic("General", "KeinSysDBImport", false);

    cTyp = normalizeProgramType(user.getString("Misc", "ProgrammTyp", std::string()));
    cSuperTyp = cTyp;

    lVersion25Features = true;
    readOwnFirm();

    lOpenRW = sys.getLogicCheck("General", "OpenRW", false);

    loadDruckTexte();
    initQualif();

    // The default follows the screen at the first start and is then kept.
    const bool smallScreen = options.screenHeight && options.screenHeight() <= 600;
    lNoStatusBar = user.getLogicCheck("Misc", "NoStatusBar", smallScreen);

    lInformationenFreigeben = sys.getLogic("General", "InformationenFreigeben", false);
    lMaSelektionsDruck = sys.getLogic("General", "MASelektionsDruck", false);
    lBaustellenImportZulassen = sys.getLogic("General", "BaustellenImportZulassen", false);

    lMitDokumentVerwaltung = sys.getLogicCheck("General", "MitDokumentVerwaltung", false);
    oArtLink = lMitDokumentVerwaltung && options.createArtLink ? options.createArtLink() : nullptr;

    if (lMitDokumentVerwaltung) {
        lPdfZusammenfassen = sys.getLogicCheck("General", "PDFZusammenfassen", true);
        lDebugDokumenteSuche = sys.getLogicCheck("General", "DebugDokumenteSuche", false);
    } else {
        lPdfZusammenfassen = false;
        lDebugDokumenteSuche = false;
    }

    lMitPosArbEditDialog = sys.getLogicCheck("General", "MitPosArbEditDialog", true);
    lMitArbAbGruppen = sys.getLogicCheck("General", "MitArbAbGruppen", false);
    lEnglisch = sys.getLogicCheck("General", "Englisch", false);

    lPaperBackground = user.getLogicCheck("Vorgaben", "PaperBackground", true);

    // Handed on whatever PaperBackground says.
    const auto red = static_cast<int>(user.getInt("Vorgaben", "PaperBackgroundR", 255));
    const auto green = static_cast<int>(user.getInt("Vorgaben", "PaperBackgroundG", 255));
    const auto blue = static_cast<int>(user.getInt("Vorgaben", "PaperBackgroundB", 128));
    if (options.setBrowserPaperBackground) options.setBrowserPaperBackground(red, green, blue);
}

void EnhancedAppState::readOwnFirm() {
    const std::optional<std::string> name =
        options.ownFirmName ? options.ownFirmName(*this) : std::optional<std::string>("");
    cFName = name.value_or(std::string());
    lFirmaUnreadable = !name;
}

void EnhancedAppState::initQualif() {
    // A key that is present with an empty value gives the empty text, not the default.
    auto read = [this](const char* section, auto defaultOf) {
        std::vector<std::string> names;
        for (int n = 1; n <= 10; ++n) {
            const std::string def = defaultOf(n);
            names.push_back(oSysIni ? oSysIni->getString(section, "Qualif" + std::to_string(n), def)
                                    : def);
        }
        return names;
    };
    aQualifD = read("QualifD", [](int n) { return qualifDefault("QualifD", n); });
    aQualifI = read("QualifI", [](int n) { return qualifDefault("QualifI", n); });
    aQualifE = read("QualifE", [](int n) { return qualifDefault("QualifE", n); });
}

}  // namespace kb::appstate
