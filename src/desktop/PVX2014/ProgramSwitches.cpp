/*
 * Judges the command line before the application starts and yields either an exit code or -1 to go
 * on. Arguments are taken from left to right, and the first --help or wrong argument decides, so
 * nothing behind it is looked at. Qt's switches are recognised only to be stepped over, together
 * with their values.
 */
#include "PVX2014/ProgramSwitches.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

const char* const kProgramUsage =
    "usage: PVX2014 [switches] [FILE.wqd]\n"
    "Starts the desktop program on its default database, or on FILE.wqd; while another\n"
    "PVX2014 runs, that one opens FILE.wqd instead.\n"
    "  FILE.wqd            the database file to open at the start\n"
    "  --exit-after-start  ends once started, with exit code 0 when the database opened\n"
    "  --help              prints this text\n"
    "Qt's own switches (-platform NAME, -style NAME, -reverse ...) go to Qt.\n";

namespace {

// Qt's switches of the application object, written with one dash or two.
const char* const kQtWithValue[] = {"platform",      "platformpluginpath", "platformtheme", "plugin",
                                    "qwindowgeometry", "qwindowicon",      "qwindowtitle",  "style",
                                    "stylesheet",    "session",            "display",       "geometry",
                                    "name",          "title",              "visual"};
// These stand alone. A switch listed here that does take a value would leave that value to be read
// as the database file.
const char* const kQtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

bool Listed(const char* const* first, const char* const* last, const std::string& name)
{
    return std::find_if(first, last, [&](const char* entry) { return name == entry; }) != last;
}

int Wrong(const std::string& what)
{
    // Returning the exit code lets the caller report and leave in one statement.
    std::fprintf(stderr, "PVX2014: %s\n%s", what.c_str(), kProgramUsage);
    return 2;
}

} // namespace

int CheckProgramSwitches(int argc, const char* const* argv)
{
    bool file = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::fputs(kProgramUsage, stdout);
            return 0;
        }
        if (argument == "--exit-after-start")
            continue;
        // The length is tested first, so front() is not reached for an empty argument, which
        // counts as a file name here.
        if (argument.size() < 2 || argument.front() != '-') {
            // A lone "-" is no file name either.
            if (argument == "-")
                return Wrong("unknown switch -");
            if (file)
                return Wrong("a second database file " + argument + " (one only)");
            file = true;
            continue;
        }
        // Both -style and --style become "style". A bare "--" leaves an empty name, which is in
        // neither list and ends as an unknown switch.
        const std::string name = argument.substr(argument.compare(0, 2, "--") == 0 ? 2 : 1);
        if (Listed(std::begin(kQtFlags), std::end(kQtFlags), name))
            continue;
        // Qt takes "-style=NAME" as well as "-style NAME".
        if (const size_t equals = name.find('=');
            equals != std::string::npos && Listed(std::begin(kQtWithValue), std::end(kQtWithValue), name.substr(0, equals)))
            continue;
        if (Listed(std::begin(kQtWithValue), std::end(kQtWithValue), name)) {
            if (i + 1 >= argc)
                return Wrong(argument + " needs a value");
            // Steps over the value: in "-style fusion plant.wqd" only plant.wqd counts as the
            // file. The value is not examined, so even --help is swallowed in this place.
            ++i;
            continue;
        }
        return Wrong("unknown switch " + argument);
    }
    return -1;
}
