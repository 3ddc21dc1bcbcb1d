// A surface the platform cannot give: the run ends before anything starts, with one line that
// says why and the status of a wrong option.
#pragma once

#include <string>

#include "shell/surface.h"

class RefusedSurface : public Surface {
  public:
    explicit RefusedSurface(std::string reason) : reason(std::move(reason)) {}

    bool changesDisplayMode() const override { return false; }
    bool prepare(int& status) override;
    int videoRefused() override { return classNotRegisteredStatus; }
    void firstViewSize(int& width, int& height) override { width = height = 0; }
    bool make(int&, int&) override { return false; }
    void showScene(Scene*) override {}
    SurfaceTurn takeEvent(bool) override { return SurfaceTurn::ended; }
    void waitForEvent(std::int64_t) override {}
    bool visible() const override { return false; }
    int refreshRate() override { return 0; }
    void swap() override {}
    void end() override {}
    bool makesAnother() override { return false; }
    void finish() override {}
    int exitStatus() const override;

  private:
    std::string reason;  // the one line told
};
