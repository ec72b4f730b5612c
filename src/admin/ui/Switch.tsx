/** An on/off switch with its label. */
export function Switch({ label, checked, onChange }: { label: string; checked: boolean; onChange: (checked: boolean) => void }) {
  return (
    <label className="adm-switch">
      <input type="checkbox" role="switch" checked={checked} onChange={(event) => onChange(event.target.checked)} />
      <span className="adm-switch__track" aria-hidden="true" />
      <span>{label}</span>
    </label>
  );
}
