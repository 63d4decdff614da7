// Pages, web addresses and mail addresses handed to the desktop, and what to
// say when the desktop has no program for them.
#pragma once

#include <string>

namespace tesmora::platform {

// Hands an address (a link or a file:// URL) to the desktop's URL handler,
// never to a shell command line. Answers whether a handler took it.
bool OpenLink(const std::string& address);

// What to say when nothing opens an address, naming the page (a file:// URL
// as its path), the mail address (without "mailto:") or the web address.
std::string NoHandlerMessage(const std::string& address);

// Shown before the address when the desktop has no handler for it, and
// when the help page is missing.
inline constexpr const char* kMsgNoHelpViewer = "没有可以打开帮助页面的程序。帮助页面在：";
inline constexpr const char* kMsgNoHelpPage = "找不到帮助页面：";
inline constexpr const char* kMsgNoMailProgram = "没有可以写信的邮件程序。请把信写到：";
inline constexpr const char* kMsgNoBrowser = "没有可以打开网页的浏览器。网页的地址是：";

} // namespace tesmora::platform
