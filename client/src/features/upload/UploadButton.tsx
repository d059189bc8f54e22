import { useNavigate } from "react-router-dom";

/** "Upload", leading to the given route. */
export function UploadButton({ route }: { route: string }) {
  const navigate = useNavigate();
  return (
    <button type="button" className="upload-button" onClick={() => navigate(route)}>
      Upload
    </button>
  );
}
