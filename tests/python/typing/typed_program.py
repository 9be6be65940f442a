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


def pythonic() -> float:
    """The same move with the Pythonic layer."""
    with easy.Device() as dev:
        cm = easy.checked(Z.CoreMotion(dev.api))
        cm.axisControl.SetServoOn(0, 1)
        cm.motion.StartPos(easy.make(Z.Motion_PosCommand, axis=0, target=200.0,
                                     profile=Z.Profile.SetupTrapezoidal(1000.0, 1e4, 1e4)))
        easy.wait_all(cm.motion, [0], timeout=5.0)
        snap: easy.Snapshot = easy.snapshot(cm)
        try:
            easy.check(Z.ZYRAApi().CloseDevice(), "CloseDevice")
        except easy.ZyraError as error:
            print(error.code, error.text, error.module)
        return float(snap.axes["actualPos"][0])
