/*
 * Connects names to the classes made from them, in two separate ways. The ControlFactory
 * constructor fills its table with makers that build controls from template items, while
 * registerGuiClasses() gives the core registry the draw objects and the printing device.
 */
#include "platform/gui/GuiRegistration.h"

#include "platform/gui/Controls.h"
#include "platform/gui/CustomControl.h"
#include "platform/gui/ItemViews.h"
#include "platform/gui/PrintingDevice.h"
#include "platform/gui/TabControl.h"

namespace kb::gui {

namespace {
// C must derive from Control and have a constructor taking the owner and an id. The id is all that
// is read from the template item here.
template <class C>
ControlFactory::Maker maker() {
    return [](Window& owner, const TemplateItem& item) -> std::shared_ptr<Control> {
        return std::make_shared<C>(&owner, item.id);
    };
}
}  // namespace

// A name need not match its class: BITMAP makes a BitmapControl and VERTICALSPINNER a Spinner. A
// new control type needs its entry here.
ControlFactory::ControlFactory() {
    add("FIXEDTEXT", maker<FixedText>());
    add("GROUPBOX", maker<GroupBox>());
    add("SINGLELINEEDIT", maker<SingleLineEdit>());
    add("MULTILINEEDIT", maker<MultiLineEdit>());
    add("RICHEDIT", maker<RichEdit>());
    add("PUSHBUTTON", maker<PushButton>());
    add("CHECKBOX", maker<CheckBox>());
    add("RADIOBUTTON", maker<RadioButton>());
    add("RADIOBUTTONGROUP", maker<RadioButtonGroup>());
    add("COMBOBOX", maker<ComboBox>());
    add("LISTBOX", maker<ListBox>());
    add("LISTVIEW", maker<ListView>());
    add("TREEVIEW", maker<TreeView>());
    add("TABCONTROL", maker<TabControl>());
    add("DATETIMEPICKER", maker<DateTimePicker>());
    add("MONTHCALENDAR", maker<MonthCalendar>());
    add("BITMAP", maker<BitmapControl>());
    add("SCROLLBAR", maker<ScrollBar>());
    add("VERTICALSPINNER", maker<Spinner>());
    add("PROGRESSBAR", maker<ProgressBar>());
    add("EMBEDDINGCONTAINER", maker<EmbeddingContainer>());
    add("CUSTOMCONTROL", maker<CustomControl>());
}

void registerGuiClasses() {
    // Windows here need a template or an owner to be useful; the program's own classes
    // register themselves. The draw objects and the printing device can be made by name.
    core::registerClass<Color>();
    core::registerClass<Brush>();
    core::registerClass<Pen>();
    core::registerClass<Font>();
    core::registerClass<PrintingDevice>();
}

}  // namespace kb::gui
