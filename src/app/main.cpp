#include "MainWindow.h"
#include "TavrenixApplication.h"

int main(int argc, char* argv[])
{
    TavrenixApplication application(argc, argv);
    MainWindow MainWindow;
    MainWindow.show();
    return TavrenixApplication::run();
}
