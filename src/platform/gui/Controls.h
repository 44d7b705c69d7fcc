#pragma once
// The common control kinds: texts, edits, buttons, boxes, pickers and indicators. Each kind
// keeps the platform's class name (FIXEDTEXT, SINGLELINEEDIT, PUSHBUTTON, ...) so that
// isInstanceOf tests and templates find it.

#include "platform/gui/BitmapControl.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/DateTimePicker.h"
#include "platform/gui/EmbeddingContainer.h"
#include "platform/gui/FixedText.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/MonthCalendar.h"
#include "platform/gui/MultiLineEdit.h"
#include "platform/gui/ProgressBar.h"
#include "platform/gui/RichEdit.h"
#include "platform/gui/ScrollBar.h"
#include "platform/gui/SingleLineEdit.h"
#include "platform/gui/Spinner.h"
