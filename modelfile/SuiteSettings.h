// Settings of the whole suite that belong to the installation rather than to
// a model: the product's web address (written into every VRML world and opened
// by the web-page command), the contact mail address (the mail command's
// link) and the command of the outside animation program (the animation
// recorder). They have one source, the text file "tesmora.conf" in the user's
// configuration folder:
//
//     # comments and blank lines are ignored
//     product_web_address = https://tesmora.example/
//     contact_mail_address = mailto:support@tesmora.example
//     animation_command = /usr/bin/some-encoder
//     factshelf_database_password = ...
//     courseware_viewer_clsid = 01234567-89AB-CDEF-0123-456789ABCDEF
//     update_web_address = https://tesmora.example/update
//     calculator_command = gnome-calculator
//
// UTF-8, one "key = value" a line, blanks around key and value dropped, the
// last occurrence of a key wins. A missing file, an unknown key or a value
// that is not acceptable leaves the default in place.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tesmora {

inline constexpr const char* kDefaultProductWebAddress = "https://tesmora.example/";
inline constexpr const char* kDefaultContactMailAddress = "mailto:support@tesmora.example";

struct SuiteSettings {
    // ProductWebAddress, scheme included; always an http:// or https:// address.
    std::string productWebAddress = kDefaultProductWebAddress;
    // ContactMailAddress; always a mailto: link.
    std::string contactMailAddress = kDefaultContactMailAddress;
    // The animation program's command; empty when not set.
    std::string animationCommand;
    // The reference database's password (factshelf). Never logged or shown.
    std::string factshelfDatabasePassword;
    // The class id of the courseware viewer control that reactbench's web
    // courseware pages embed: a GUID as 8-4-4-4-12 hex digits (braces
    // dropped); empty when not set (the suite ships no viewer).
    std::string coursewareViewerClsid;
    // The page of the latest version ("软件最近更新"); an http:// or
    // https:// address, the product's web address when not set.
    std::string updateWebAddress;
    // reactbench's calculator: a program's path or a name looked up on the
    // PATH, started without a shell; empty when not set (the first of the
    // usual desktop calculators found on the PATH is used).
    std::string calculatorCommand;
    // Lines that were ignored and why ("tesmora.conf line 3: ..."), for a log.
    std::vector<std::string> problems;
};

// Path of the settings file: $XDG_CONFIG_HOME/tesmora/tesmora.conf when
// XDG_CONFIG_HOME is an absolute path, else ~/.config/tesmora/tesmora.conf.
// Empty when neither the variable nor a home folder is known.
std::string SuiteSettingsPath();

// Settings from the file's text; `sourceName` prefixes the problem reports.
SuiteSettings ParseSuiteSettings(std::string_view text, std::string_view sourceName = "tesmora.conf");

// Settings from a file; a file that does not exist gives the defaults with
// no problem, one that cannot be read gives the defaults and a problem.
SuiteSettings LoadSuiteSettings(const std::string& path);

// Settings from SuiteSettingsPath(), read afresh at every call so a changed
// file takes effect without restarting the program.
SuiteSettings LoadSuiteSettings();

// The two addresses from the settings file (read at every call).
std::string ProductWebAddress();
std::string ContactMailAddress();

} // namespace tesmora
