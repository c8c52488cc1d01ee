import type { DeviceChoice, InputDevice } from "./camera";

export interface DeviceLists {
  cameras: InputDevice[];
  microphones: InputDevice[];
}

/** Camera and microphone choice for this session, and whether the live picture is mirrored. */
export function DevicePickers({
  devices,
  choice,
  disabled,
  mirrored,
  onChoose,
  onMirror,
}: {
  devices: DeviceLists;
  choice: DeviceChoice;
  disabled: boolean;
  mirrored: boolean;
  onChoose(choice: DeviceChoice): void;
  onMirror(mirrored: boolean): void;
}) {
  return (
    <div className="row recorder-options">
      <label className="grow">
        Camera
        <select value={choice.camera} disabled={disabled} onChange={(event) => onChoose({ ...choice, camera: event.target.value })}>
          <option value="">Any camera</option>
          {devices.cameras.map((device) => (
            <option key={device.id} value={device.id}>
              {device.label}
            </option>
          ))}
        </select>
      </label>
      <label className="grow">
        Microphone
        <select
          value={choice.microphone}
          disabled={disabled}
          onChange={(event) => onChoose({ ...choice, microphone: event.target.value })}
        >
          <option value="">Any microphone</option>
          {devices.microphones.map((device) => (
            <option key={device.id} value={device.id}>
              {device.label}
            </option>
          ))}
        </select>
      </label>
      <label className="row check">
        <input type="checkbox" checked={mirrored} onChange={(event) => onMirror(event.target.checked)} />
        Mirror preview
      </label>
    </div>
  );
}
