import { startApplication } from './boot/startApplication';
import './styles/page.css';

const rootElement = document.getElementById('root');
if (!rootElement) throw new Error('index.html has no #root element');
void startApplication({ rootElement });
