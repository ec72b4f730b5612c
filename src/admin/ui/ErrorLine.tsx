/** The red line under a page's heading that says why something failed; nothing when all is well. */
export function ErrorLine({ message }: { message: string | null }) {
  if (!message) return null;
  return (
    <p className="adm-error" role="alert" data-adm-error="">
      {message}
    </p>
  );
}
