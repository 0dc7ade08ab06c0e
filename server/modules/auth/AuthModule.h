#pragma once

#include "http/Router.h"

class LoginThrottle;

// Sign-in and out, the signed-in user, password recovery, invitations and push devices.
void registerAuthRoutes(http::Router& router, LoginThrottle& throttle);

// The form in which e-mail addresses are compared: trimmed, lower case.
QString emailKey(const QString& email);
bool looksLikeEmail(const QString& email);
