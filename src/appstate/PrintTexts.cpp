/*
 * Supplies the wording of the printed plan from a built-in table and keeps an INI section filled
 * with it. loadDruckTexte compares the section with the table and writes the defaults that lack a
 * text; printText later reads single texts back from the same section. Both build their keys with
 * printTextKey, so a change to the key format affects filling and reading together. printText
 * never consults the table itself, so loadDruckTexte has to run first for the defaults to show up
 * in print.
 */
#include "appstate/PrintTexts.h"

#include <set>
#include <utility>
#include <vector>

#include "platform/core/Symbol.h"

#include <array>

namespace kb::appstate {

namespace {

// The built-in wording. Numbers marked "(spare)" are not read by the plan printout at present;
// their defaults exist so that every key of the file is filled.
constexpr std::array<PrintTextDefault, 119> kDefaults{{
    {1, "Einsatz-Sicherheitsplan für die jeweilige Baustelle 'Piano operativo di sicurezza'",
     "'Piano operativo di sicurezza' in riferimento al singolo cantiere"},
    {2, "im Sinne der GvD. 81/2008 Kapitel IV Abschnitt I und Anhang XV",
     "ai sensi del D.Lgs 81/2008 Titolo IV Capo I e Allegato XV"},
    {3, "Auftragnehmer", "Appaltatore"},
    {4, "Auftraggeber", "Appaltante"},
    {5, "Baustelle", "Cantiere"},
    {6, "Mwstnr.", "P.IVA"},
    {7, "Inhalt", "Contenuto"},
    {8, "Teil", "Parte"},
    {15, "Seite", "Pagina"},
    {16, "Teil 1 - Allgemeine Informationen", "Parte 1 - Informazioni generali"},
    {17, "Leiter der Dienststelle für Arbeitssicherheit",
     "Responsabile del servizio di prevenzione e protezione"},
    {18, "Sicherheitsbeauftragter für die Baustelle", "Preposto alla sicurezza in cantiere"},
    {19, "Sicherheitssprecher", "Rappresentante dei lavoratori per la sicurezza"},
    {20, "Funktion", "Funzione"},  // (spare)
    {21, "Name", "Nominativo"},
    {22, "Telefon", "Telefono"},
    {23, "Fax", "Fax"},            // (spare)
    {24, "E-Mail", "E-mail"},      // (spare)
    {25, "Adresse", "Indirizzo"},  // (spare)
    {26, "Ort", "Località"},       // (spare)
    {27, "Ansprechperson", "Referente"},
    {28, "Beschreibung des Bauauftrages", "Descrizione opera"},
    {29, "Pos", "Pos"},
    {30, "Arbeitsabschnitt / Prozess", "Fase / processo lavorativo"},
    {31, "Maschinen Anlagen und Gefahrenstoffe", "Macchinari/impianti e sostanze pericolose"},
    {32, "Bemerkung", "Nota"},
    {33, "Beschreibung", "Descrizione"},
    {34, "Stand", "Aggiornamento"},
    {35, "Dauer", "Durata"},  // (spare)
    {36, "Arbeits- beginn", "Inizio lavori"},
    {37, "Arbeits- ende", "Fine lavori"},
    {38, "Gesundheits- und Unfallgefährdung", "Rischio per la sicurezza e la salute"},
    {39, "Gefahr für Dritte", "Pericolo per terzi"},
    {40, "Schutzmassnahmen / bereitgestellte PSA",
     "Misure prevenzione e protezione / DPI messi a disposizione"},
    {41, "Anzahl MA", "Numero addetti"},
    {42, "Gefahren", "Pericoli"},  // (spare)
    {43, "Beschreibung der Gefährdung", "Descrizione rischi"},
    {44, "Schutzmassnahmen / bereitgestellte PSA",
     "Misure prevenzione e protezione / DPI messi a disposizione"},
    {45, "Restrisiko", "Rischio residuo"},  // (spare)
    {46, "Allen Mitarbeitern werden folgende PSA bereitgestellt",
     "A tutti gli addetti sono forniti i seguenti DPI"},
    {47, "Persönliche Schutzausrüstung", "Dispositivi di protezione individuale"},  // (spare)
    {48, "Datum", "Data"},
    {49, "Unterschrift", "Firma"},
    {50, "Ort und Datum", "Luogo e data"},               // (spare)
    {51, "Stempel und Unterschrift", "Timbro e firma"},  // (spare)
    {52, "Sicherheitskoordinator", "Coordinatore per la sicurezza"},
    {53, "Teil 2 - Zuständigkeiten, Arbeitsschutzorganisation, Ausbildung Mitarbeiter",
     "Parte 2 - Responsabilità, organizzazione della sicurezza, formazione dei collaboratori"},
    {54, "Bauherr", "Committente"},
    {55, "Sicherheitskoordinator in der Ausführungsphase",
     "Coordinatore per la sicurezza in fase di esecuzione"},
    {56, "Sicherheits- und Koordinierungsplan", "Piano di sicurezza e di coordinamento"},
    {57, "St.Nr.", "C.F."},
    {58, "gelesen am", "preso visione in data"},
    {59, "Unterschrift Auftragnehmer", "Firma dell'appaltatore"},
    {60, "Arbeitsmediziner", "Medico competente"},
    {61, "Anmerkungen zum Einsatz-Sicherheitsplan", "Note sul piano operativo di sicurezza"},
    {62, "Mitteilung - Arbeitsweitervergabe", "Comunicazione - Subappalto dei lavori"},
    {63, "Mitteilung des Auftragsnehmers über die vollständige Weitervergabe der Arbeiten",
     "Comunicazione dell'appaltatore sul subappalto integrale dei lavori"},
    {64, "Allgemeine Informationen", "Informazioni generali"},  // (spare)
    {65, "Daten des Subunternehmens", "Dati del subappaltatore"},
    {66, "Beschreibung des Bauauftrages", "Descrizione dei lavori da eseguire"},
    {67, "Teil 2 - Daten des Subunternehmens", "Parte 2 - Dati del subappaltatore"},
    {68, "Teil 3 - Beschreibung des Bauauftrages", "Parte 3 - Descrizione dei lavori da eseguire"},
    {69, "Teil 1 - Informationen Auftragsweitergabe",
     "Parte 1 - Informazioni sul subappalto"},  // (spare)
    {70, "St.Nr.", "C.F."},
    {71, "Subunternehmer", "Subappaltatore"},  // (spare)
    {72, "Teil 3 - Subunternehmen", "Parte 3 - Subappaltatori"},
    {73, "Qualifizierung - aktueller Stand", "Qualifiche - situazione attuale"},
    {74, "Arbeitgeber", "Datore di lavoro"},
    {75, "Brandschutzbeauftragter", "Addetto antincendio"},
    {76, "Erste-Hilfe-Beauftragter", "Addetto al primo soccorso"},
    {77, "Teil 6 - Lärmbewertungen und Auflistung Gefahrenstoffe",
     "Parte 6 - Misurazioni di rumori e sostanze pericolose"},
    {78, "Ergebnis der Lärm-Bewertung nach GVD 81/2008 Kapitel VIII Abschnitt II",
     "Risultati della misurazione dei rumori a norma D.Lgs 81/2008 Titolo VIII Capo II"},
    {79, "Tätigkeit", "attività"},
    {80, "Messung", "misurazione"},  // (spare)
    {81, "durchgeführt von", "eseguito da"},
    {82, "am", "il"},
    {83, "Auflistung der verwendeten Gefahrstoffe", "Elenco delle sostanze pericolose usate"},
    {84, "Produkt-Name", "nome prodotto"},
    {85, "Verwendung", "uso"},
    {86, "Gefahrensymbol", "simbolo di pericolo"},         // (spare)
    {87, "Sicherheitsdatenblatt", "scheda di sicurezza"},  // (spare)
    {88, "von", "di"},
    {89, "Betriebsinterne Funktion", "Funzione aziendale"},
    {90, "Funktion auf der Baustelle", "Funzione in cantiere"},
    {91, "Mitarbeiter", "Collaboratori"},  // (spare)
    {92, "Baustellenleiter", "Capocantiere"},
    {93,
     "Teil 4 - Beschreibung der durchzuführenden Arbeitsabschnitte, der Unfallgefährdungen und der "
     "Schutzmaßnahmen",
     "Parte 4 - Descrizione delle fasi lavorative, dei rischi per la sicurezza e dei dipositivi di "
     "protezione"},
    {94, "Teil 5 - Allgemeine Gefahren und Schutzmassnahmen",
     "Parte 5 - Pericoli generici e misure di prevenzione e protezione"},
    {95, "Teil 7 - Bereitgestellte persönliche Schutzausrüstung PSA, Anmerkungen",
     "Parte 7 - Dispositivi di protezione individuale addottati DPI, Note"},
    {96, "Technischer Leiter", "Direttore tecnico"},
    {97, "L", "L"},
    {98, "EX.8h", "EX.8h"},
    {99, "Ergebnis L", "risultato L"},
    {100, "[dBA]", "[dBA]"},
    {101, "Matrikelnummer", "Numero di matricola"},
    {102,
     "Die Mitarbeiter bestätigen, den Inhalt des vorliegenden Dokumentes zu kennen und die "
     "geplanten Schutzmaßnahmen einzuhalten",
     "I collaboratori confermano di conoscere il contenuto del presente documento e di rispettare "
     "le misure di protezione previste"},
    {103, "Unterschrift", "Firma"},
    {104, "Kollektivverträge", "Contratti collettivi applicati"},
    {105, "INAIL-Positionen", "Posizioni INAIL"},
    {106, "INPS-Position", "Posizione INPS"},
    {107, "Position Bauarbeiterkasse", "Posizione Cassa Edile"},
    {108, "Email", "E-mail"},
    {109, "Brandschutzbeauftragter für die Baustelle", "Addetto antincendio per il cantiere"},
    {110, "Erste-Hilfe-Beauftragter für die Baustelle",
     "Addetto al primo soccorso per il cantiere"},
    {111, "Arbeitszeiten auf der Baustelle", "Orario di lavoro in cantiere"},
    {112, "Der vorliegende Plan ist folgenden Personen zur Verfügung zu stellen:",
     "Il presente piano va messo a disposizione delle seguenti persone:"},
    {113, "Vorarbeiter", "Caposquadra"},
    {114, "Baustellenleiter", "Capocantiere"},
    {115, "Tel.", "Tel."},
    {116, "Betrieb", "Impresa"},
    {117, "Tätigkeit/Arbeiten", "Attività/lavori"},
    {118,
     "Mit der Unterschrift des vorliegenden POS Planes erklärt der unterzeichnende Subunternehmer "
     "über dessen "
     "Inhalt informiert worden zu sein, die Risiken zu kennen und die geplanten Schutzmaßnahmen "
     "umzusetzen.",
     "Con la firma del presente POS il subappaltatore sottoscritto dichiara di essere stato "
     "informato sul suo "
     "contenuto, di conoscere i rischi e di attuare le misure di protezione previste."},
    {1001, "Allgemeine Informationen", "Informazioni generali"},
    {1002, "Zuständigkeiten, Ausbildung Mitarbeiter", "Responsabilità, qualifiche collaboratori"},
    {1003, "Subunternehmen", "Subappaltatori"},
    {1004, "Beschreibung der durchzuführenden Arbeitsabschnitte", "Descrizione fasi lavorative"},
    {1005, "Allgemeine Gefahren und Schutzmassnahmen",
     "Pericoli generici e misure generali di tutela"},
    {1006, "Lärmbewertungen und Auflistung Gefahrenstoffe",
     "Misurazioni di rumori e sostanze pericolose"},
    {1007, "Persönliche Schutzausrüstung PSA, Anmerkungen",
     "Dispositivi di protezione individuale DPI, Note"},
}};

}  // namespace

// The span views the constant table directly without copying it. The table has static storage, so
// the span and the text pointers in it stay valid for the whole run.
std::span<const PrintTextDefault> printTextDefaults() {
    return kDefaults;
}

// Only 'I' selects the Italian text; every other letter falls back to German. For example, (15,
// 'I') gives "Pagina", while (15, 'D') and (15, 'E') both give "Seite".
std::string printTextDefault(int number, char language) {
    // A plain scan is used because the numbers have gaps (8 is followed by 15, 118 by 1001), so a
    // number cannot serve as an index into the table. Each number occurs once, which makes the
    // first match the only one.
    for (const auto& d : kDefaults)
        if (d.number == number) return language == 'I' ? d.italian : d.german;
    // Reached for numbers in the gaps, such as 9 or 119. The caller cannot tell this from a
    // default that is itself empty, but the table holds no empty texts.
    return {};
}

// The number is written without padding and neither argument is checked: (7, 'D') gives "T7D",
// (1001, 'I') gives "T1001I", and (9, 'D') gives "T9D" although the table has no such number.
// Changing this format would orphan the texts users have edited, since they are stored under these
// keys.
std::string printTextKey(int number, char language) {
    return "T" + std::to_string(number) + language;
}

std::string printTextIniPath(const std::string& folder) {
    std::string path = folder;
    // A separator is added only where one is needed, so "data" and "data/" both lead to
    // "data/KerbatoT.ini". An empty folder gets none, because a leading slash would turn the bare
    // file name into a path at the root.
    if (!path.empty() && path.back() != '/') path += '/';
    return path + kPrintTextIniName;
}

// Works in two passes: first it collects the keys that already hold a text, then it walks the
// table and gathers the rest. Reading the section once up front avoids a separate lookup for each
// of the 238 keys (119 numbers in two languages). Running it again is harmless, since keys filled
// by an earlier run count as present.
void loadDruckTexte(files::IniFileSpec& ini) {
    // Every text that is missing or empty gets its default, all in one writing of the file.
    std::set<std::string> present;
    // Keys are stored in upper case so that a key typed by hand as "t15d" still counts as T15D and
    // its text is not overwritten. A key with an empty value is deliberately not recorded, which
    // makes it look missing and get its default again; a user therefore cannot blank out a text by
    // emptying it.
    for (const auto& [key, value] : ini.getSection(kPrintTextSection))
        if (!value.empty()) present.insert(core::asciiUpper(key));
    // A vector rather than a map keeps the pairs in the order they are gathered, which is the
    // order handed to the file. On a new file it ends up with all 238 pairs, on a completely
    // filled one it stays empty.
    std::vector<std::pair<std::string, std::string>> missing;
    // The language is the outer loop, so the German block T1D to T1007D is complete before the
    // Italian one starts with T1I. Swapping the loops would interleave the two languages in the
    // list.
    for (char language : {'D', 'I'})
        for (const auto& d : kDefaults) {
            const std::string key = printTextKey(d.number, language);
            // The comparison uses the upper-case form to match the set built above, while the key
            // is written in the spelling of printTextKey. Both sides must be folded the same way;
            // otherwise texts already in the file would be taken for missing and replaced.
            if (!present.count(core::asciiUpper(key)))
                missing.emplace_back(key, language == 'I' ? d.italian : d.german);
        }
    // Only the gathered keys are passed on, so texts that users have edited and keys unknown to
    // the table are not part of the write.
    ini.writeStrings(kPrintTextSection, missing);
}

// Differs from printTextDefault in two ways. The number is not checked against the table, so a key
// added to the file by hand, such as T9D, can be read. A language letter other than 'D' or 'I'
// does not fall back to German: 'E' looks for T15E, a key that loadDruckTexte does not create.
std::string printText(files::IniFileSpec& ini, int number, char language) {
    return ini.getString(kPrintTextSection, printTextKey(number, language));
}

}  // namespace kb::appstate
