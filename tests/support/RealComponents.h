#pragma once

// Tests on real servers and programs (Xvfb, openbox, PulseAudio, a D-Bus daemon, gnome-keyring,
// zenity, xdotool, openssl, the pinned inference packages...) that are missing on this machine.
// On a developer's machine such a test is skipped with the reason. Under CI (CI=true), where
// scripts/bootstrap has installed every one of them, it fails with the reason instead, so a green
// run means every real-component test ran.
//
//     if (!xvfb.available())
//         PLOXEN_MISSING_REAL_COMPONENT() << "Xvfb: " << qPrintable(xvfb.whyUnavailable());
//
// Like GTEST_SKIP(), it returns from the function it is written in (a test body or SetUp).

#include <gtest/gtest.h>

#include <QProcessEnvironment>

#include <chrono>

namespace ploxen::test {

// True when the CI variable says this is a CI run ("true" or "1").
bool realComponentsRequired();

// How a missing component ends the test here: a fatal failure under CI, a skip elsewhere.
::testing::TestPartResult::Type missingRealComponentOutcome();

// Whether this process's Qt runs on the xcb platform with an X display.
bool onXcbDisplay();

// Runs the current test again, alone, in a child of this binary with `environment` (a test that
// needs a process set up from its start: a sound server Qt reads once, an X display), and makes
// the child's outcome this test's: a failure, a skip or no end within `limit` fails it. The lines
// the child printed that start with "[measure]" are printed here. The test returns right after it;
// in the child (told apart by a variable `environment` sets) it runs for real.
void runCurrentTestInChild(QProcessEnvironment environment, std::chrono::milliseconds limit = std::chrono::minutes(2));

// For a test that needs Qt's xcb platform on an X display, in a run on another platform (the
// offscreen test run): runs the current test again in a child of this binary, on xcb and an Xvfb
// of its own, and makes the child's outcome this test's. Without Xvfb it ends as a missing real
// component does. The test returns right after it:
//
//     if (!test::onXcbDisplay())
//         return test::runCurrentTestOnXvfb();
//
// `withWindowManager`: openbox manages that X server, as a desktop session has it (windows get
// frames, focus on map and activation requests are the window manager's to grant).
void runCurrentTestOnXvfb(bool withWindowManager = false);

}  // namespace ploxen::test

#define PLOXEN_MISSING_REAL_COMPONENT()                                                                        \
    return GTEST_MESSAGE_(::ploxen::test::realComponentsRequired()                                             \
                              ? "A real component this test needs is missing, and under CI every one must run " \
                                "(scripts/bootstrap installs them)"                                             \
                              : "Skipped: a real component this test needs is missing",                         \
                          ::ploxen::test::missingRealComponentOutcome())
