"""First steps: start the simulated engine, attach to it, read its state.

Run it with `bash scripts/demo.sh` (which installs everything first), or with
`.venv/bin/python examples/01_first_device.py` once installed.
"""
import sys

import ZYRAApiPython as Z


def check(what, result):
    if result != 0:
        print(f"{what} failed: {result}")
        sys.exit(1)


def main():
    api = Z.ZYRAApi()
    print("library version:", Z.ZYRAApi.GetLibVersion()[1:])
    # Starts the engine installed with the package (unless one runs already)
    # and waits up to 10 s for it to run.
    check("CreateDevice", api.CreateDevice(Z.engine_dir(), Z.DeviceType_DeviceTypeNormal, 10000))
    print("device valid:", api.IsDeviceValid())
    device_id = Z.intp()
    check("GetDeviceID", api.GetDeviceID(device_id))
    print("device id:", device_id.value())

    names = {Z.EngineState_Idle: "Idle", Z.EngineState_Running: "Running",
             Z.EngineState_Communicating: "Communicating", Z.EngineState_Shutdown: "Shutdown"}
    status = Z.EngineStatus()
    check("StartCommunication", api.StartCommunication(5000))
    check("GetEngineStatus", api.GetEngineStatus(status))
    cycle = status.GetInterrupts(0)
    print(f"engine state: {names.get(status.state, 'Unknown')}, "
          f"{cycle.numOfAxes} axes, cycle {cycle.cycleTimeMicroseconds} us, "
          f"cycle counter {cycle.cycleCounter}")

    modules = Z.ModulesInfo()
    check("GetModulesInfo", api.GetModulesInfo(modules))
    engine = modules.engine
    print(f"engine v{engine.majorVersion}.{engine.minorVersion}.{engine.revisionVersion}."
          f"{engine.fixVersion}, {modules.numOfModule} module(s):")
    for i in range(modules.numOfModule):
        module = modules.GetModules(i)
        print(f"  module {module.id}: {module.moduleName} ({module.fileName}) "
              f"v{module.majorVersion}.{module.minorVersion}.{module.revisionVersion}."
              f"{module.fixVersion}")

    check("PrintToServerConsole", api.PrintToServerConsole("hello from Python"))
    print("engine console:", Z.ZYRAApi.GetStdOutStr().strip())

    check("StopCommunication", api.StopCommunication(5000))
    check("CloseDevice", api.CloseDevice())
    check("StopEngine", api.StopEngine(5000))
    print("engine stopped")


if __name__ == "__main__":
    main()
