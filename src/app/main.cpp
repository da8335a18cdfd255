// Program entry: the library creates the application object and runs it.
#include "app/sorellan_app.h"

wxIMPLEMENT_APP(SorellanApp);
