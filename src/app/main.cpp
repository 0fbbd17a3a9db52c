#include "TFormTavrenix.h"
#include "TavrenixApplication.h"

int main(int argc, char* argv[])
{
    TavrenixApplication application(argc, argv);
    TFormTavrenix FormTavrenix;
    FormTavrenix.show();
    return application.exec();
}
