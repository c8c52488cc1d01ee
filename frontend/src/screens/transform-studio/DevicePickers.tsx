import type { DeviceChoice, InputDevice } from "./camera";

export interface DeviceLists {
  cameras: InputDevice[];
  microphones: InputDevice[];
}

function DeviceSelect({
  label,
  anyLabel,
  devices,
  value,
  disabled,
  onChange,
}: {
  label: string;
  anyLabel: string;
  devices: InputDevice[];
  value: string;
  disabled: boolean;
  onChange(id: string): void;
}) {
  return (
    <label className="grow">
      {label}
      <select aria-label={label} value={value} disabled={disabled} onChange={(event) => onChange(event.target.value)}>
        <option value="">{anyLabel}</option>
        {devices.map((device) => (
          <option key={device.id} value={device.id}>
            {device.label}
          </option>
        ))}
      </select>
    </label>
  );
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
      <DeviceSelect
        label="Camera"
        anyLabel="Any camera"
        devices={devices.cameras}
        value={choice.camera}
        disabled={disabled}
        onChange={(camera) => onChoose({ ...choice, camera })}
      />
      <DeviceSelect
        label="Microphone"
        anyLabel="Any microphone"
        devices={devices.microphones}
        value={choice.microphone}
        disabled={disabled}
        onChange={(microphone) => onChoose({ ...choice, microphone })}
      />
      <label className="row check">
        <input type="checkbox" checked={mirrored} onChange={(event) => onMirror(event.target.checked)} />
        Mirror preview
      </label>
    </div>
  );
}
