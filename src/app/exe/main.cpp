// The program's entry: the start-up, the main window and the message loop, then the shutdown.
#include "app/Start.h"

int main(int argc, char** argv) {
    return kb::app::start(argc, argv);
}
