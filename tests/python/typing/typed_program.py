"""A small program written against the package's types, the exact layer and
the Pythonic one: `mypy --strict` must pass it (scripts/test.sh, and
test_stubs.py). It is type-checked, not run."""
import ZYRAApiPython as Z
from ZYRAApiPython import easy


def first_move(api: Z.ZYRAApi, axis: int, target: float) -> int:
    """Servo on, an absolute move and a read back: the exact layer."""
    core = Z.CoreMotion(api)
    result = core.axisControl.SetServoOn(axis, 1)
    cmd = Z.Motion_PosCommand()
    cmd.axis = axis
    cmd.target = target
    cmd.profile = Z.Profile.SetupTrapezoidal(1000.0, 10000.0, 10000.0)
    result = result or core.motion.StartPos(cmd)
    result = result or core.motion.StartPos(1, [cmd])
    result = result or core.motion.Wait_TimeMilli(axis, 5000)
    position = Z.doublep()
    result = result or core.axisControl.GetPosFeedback(axis, position)
    feedback: float = position.value()
    mode = Z.intp()
    result = result or core.axisControl.GetAxisCommandMode(axis, mode)
    command_mode: int = mode.value()
    status = Z.CoreMotionStatus()
    result = result or core.GetStatus(status)
    actual: float = status.GetAxesStatus(axis).actualPos
    print(feedback, command_mode, actual, Z.CoreMotion.ErrorToString(result))
    return result


def versions() -> tuple[int, int]:
    code, major, minor, _, _ = Z.ZYRAApi.GetLibVersion()
    ids = Z.intArray(Z.constants.maxAxes)
    selection = Z.AxisSelection()
    selection.axisCount = 2
    ids[0] = selection.GetAxis(0) + Z.ErrorCode_DeviceIsNull + Z.ErrorCode.DeviceIsNull
    return code + major, minor + ids[0]


def pythonic(axes: tuple[int, ...]) -> list[float]:
    """A move of several axes with the Pythonic layer."""
    profile = Z.Profile.SetupSCurve(500.0, 5e3, 5e3)
    with easy.Device(stop_engine=False, wait_ms=5000) as device:
        core = easy.checked(Z.CoreMotion(device.api))
        commands = [easy.make(Z.Motion_PosCommand, axis=a, target=10.0 * a, profile=profile)
                    for a in axes]
        core.motion.StartMov(len(commands), commands)
        easy.wait_all(core.motion, axes, timeout=None)
        snap: easy.Snapshot = easy.snapshot(core)
        try:
            easy.check(Z.ZYRAApi().CloseDevice(), "CloseDevice")
        except easy.ZyraError as error:
            print(error.code, error.text, error.module, easy.show(commands[0]))
        return [float(snap.axes["actualPos"][a]) for a in axes]


def derived_classes(log: Z.Log) -> int:
    """Fields and bases reached through a derived class."""
    condition = Z.IoEventInput()
    condition.ioBit.byteAddress = 3  # a field of the shared single-bit record
    base: Z.EventInput = condition
    return log.SetCustomLog(0, Z.CoreMotionLogInput()) + base.GetInputModuleId()
